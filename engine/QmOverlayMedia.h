#pragma once

// The overlay players: the file and DVD players with the colour mixer put in front of the
// video renderer, so that the colour controls work on every item. At its neutral values the
// mixer passes the frames on untouched.

#include "engine/QmDVDMedia.h"
#include "engine/QmMedia.h"

class TQmOverlayMDAPlayer : public TQmMDAPlayer {
public:
    using TQmMDAPlayer::TQmMDAPlayer;

protected:
    void BeforeRender() override;
    void AfterRender() override;

private:
    // The mixer put into the graph before it was rendered, until it is rendered.
    TQmFilter Placed;
};

class TQmOverlayDVDPlayer : public TQmDVDPlayer {
public:
    using TQmDVDPlayer::TQmDVDPlayer;
    void Open(const QString& fileName, const TQmGraphFilterList* filters) override;
};

// Puts a colour mixer named "Overlay Mixer" in front of the filter named "Video Renderer",
// unless the graph has a mixer already or no such renderer. placed, a mixer put into the graph
// before it was rendered, goes first when the graph left it unlinked. Reports nothing: a mixer
// that cannot be made or put in leaves the graph as it is.
void InsertOverlay(IGraphBuilder* graph, const TQmFilter& placed = {});
