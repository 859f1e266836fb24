#pragma once

// What the file and DVD players share: the interfaces they take from their graph and the
// operations that need nothing else. Kind is the kind of player they are
// (TQmCustomMDAPlayer or TQmCustomDVDPlayer), so each keeps its place in the player family.

#include "engine/QmBaseMedia.h"

template <typename Kind> class TQmGraphPlayer : public Kind {
public:
    using Kind::Kind;

    // 4/3 without a video size.
    double GetAspectRatio() const override;
    bool IsCursorHidden() const override;
    int GetVolume() const override;
    void HideCursor(bool hide) override;
    void SetVolume(int volume) override;
    // OnGraphEvent may close and delete the player: nothing of it is touched after the call.
    void ProcessGraphEvents() override;
    void Close() override;
    void SetOwnerWindow(WId window) override;
    void SetVideoRect(int left, int top, int width, int height) override;
    void GetVideoRect(int& left, int& top, int& width, int& height) const override;
    // Fills the owner window's width and centres the video in its height, keeping the video's
    // proportion unless that is taller than the window.
    void FitVideo() override;
    void TogglePlayPause() override;
    void Play() override;
    void Pause() override;
    bool HasVideo() const override;
    void SetVideoVisible(bool visible) override;
    // 750, 10000, 0, 10000, 1 unless a colour mixer is in the graph.
    void GetColorControls(
        int& brightness, int& contrast, int& hue, int& saturation, int& gamma) const override;
    void SetColorControls(
        int brightness, int contrast, int hue, int saturation, int gamma) override;
    // Whether a colour mixer is in the graph.
    bool HasColorControls() const override { return MixerPinConfig != nullptr; }

protected:
    // Whether the video has somewhere to be placed (FitVideo).
    virtual bool HasVideoOutput() const { return VideoWindow != nullptr; }
    // What Open leaves behind when it fails: no graph, no interfaces, no notifications.
    void Abandon();
    // Takes the interfaces below from the graph, in order, stopping at the first it lacks; when
    // it has them all, graph events go to the event window (not yet enabled). Whether it had.
    bool AcquireGraphInterfaces();
    // Lets go of the interfaces below.
    void ReleaseGraphInterfaces();
    // The picture's size from the rendered graph; 0 × 0 without video.
    virtual void ReadVideoSize();

    WId OwnerWindow = 0;
    std::shared_ptr<IMediaControl> MediaControl;
    std::shared_ptr<IMediaSeeking> MediaSeeking;
    std::shared_ptr<IBasicAudio> BasicAudio;
    std::shared_ptr<IBasicVideo2> BasicVideo;
    std::shared_ptr<IVideoWindow> VideoWindow;
    std::shared_ptr<IMediaEventEx> MediaEvent;
    std::shared_ptr<IMixerPinConfig2> MixerPinConfig;
};

extern template class TQmGraphPlayer<TQmCustomMDAPlayer>;
extern template class TQmGraphPlayer<TQmCustomDVDPlayer>;
