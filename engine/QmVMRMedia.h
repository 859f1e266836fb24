#pragma once

// The VMR players: the file and DVD players with the windowless renderer (QmVMRRenderer.h) in
// place of a video window. The video panel paints the frames itself, letter-boxed in the
// destination rectangle; the cursor and visibility are the panel's own. The colour controls do
// nothing, and HasVideo is true whenever a graph exists, as the renderer is always in it.

#include "engine/QmDVDMedia.h"
#include "engine/QmMedia.h"
#include "engine/QmVMRRenderer.h"

template <typename Base> class TQmVMRPlayer : public Base {
public:
    using Base::Base;

    bool IsCursorHidden() const override;
    void HideCursor(bool hide) override;
    void ReleaseInterfaces() override;
    void Close() override;
    void SetOwnerWindow(WId window) override;
    void SetVideoRect(int left, int top, int width, int height) override;
    void GetVideoRect(int& left, int& top, int& width, int& height) const override;
    void SetVideoVisible(bool visible) override;
    void GetColorControls(int&, int&, int&, int&, int&) const override { }
    void SetColorControls(int, int, int, int, int) override { }
    bool HasColorControls() const override { return false; }

protected:
    bool HasVideoOutput() const override { return WindowlessControl != nullptr; }
    // The interfaces from the graph, then the renderer's control; each only when the one
    // before it was had. Whether the control was.
    bool AcquireRendererInterfaces();
    // Adds the handed filters without entries named "Video Renderer" or "Video Mixing
    // Renderer 9" to the graph, then the windowless renderer under the first name.
    void AddUserFiltersWithRenderer(const TQmGraphFilterList* filters);
    // Letter box, and the native size read from the renderer.
    void ReadVideoSize() override;

    std::shared_ptr<IVMRWindowlessControl> WindowlessControl;
};

class TQmVMRMDAPlayer : public TQmVMRPlayer<TQmMDAPlayer> {
public:
    using TQmVMRPlayer::TQmVMRPlayer;
    void AcquireInterfaces() override;

protected:
    void PrepareGraph(const QString& fileName, const TQmGraphFilterList* filters) override;
};

class TQmVMRDVDPlayer : public TQmVMRPlayer<TQmDVDPlayer> {
public:
    using TQmVMRPlayer::TQmVMRPlayer;
    void AcquireInterfaces() override;
    void Open(const QString& fileName, const TQmGraphFilterList* filters) override;

protected:
    // The destination rectangle in the panel, whose points the player is handed.
    bool VideoArea(QRect& area) const override;
};

extern template class TQmVMRPlayer<TQmMDAPlayer>;
extern template class TQmVMRPlayer<TQmDVDPlayer>;
