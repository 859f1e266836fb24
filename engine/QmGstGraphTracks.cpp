// The graph's choice of audio and subtitle streams (IStreamSelect), kept by the builder's
// tracks.
#include "engine/QmGstGraph.h"

std::vector<TQmTrack> TQmGstGraph::GetTracks(TQmTrackKind kind) const
{
    return FBuilder->Tracks().GetTracks(kind);
}

int TQmGstGraph::GetCurrentTrack(TQmTrackKind kind) const
{
    return FBuilder->Tracks().GetCurrentTrack(kind);
}

bool TQmGstGraph::SelectTrack(TQmTrackKind kind, int index)
{
    return FBuilder->Tracks().SelectTrack(kind, index);
}

bool TQmGstGraph::AddSubtitleFile(const QString& fileName)
{
    if (!FBuilder->Tracks().AddSubtitleFile(fileName))
        return false;
    // The new input starts at its beginning: a flushing seek where the graph stands brings it
    // to the picture's time.
    Preroll(false);
    WriteDescription();
    return true;
}
