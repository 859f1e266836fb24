#pragma once

// Choosing among a file's streams: its audio streams, and the subtitles from its own streams
// or from subtitle files. A graph offers this as one more interface (IFilterGraph's
// QueryInterface). GUI thread only.

#include <QString>

#include <vector>

enum TQmTrackKind { tkAudio, tkSubtitle };

struct TQmTrack {
    // As the stream or the file name tags it (ISO 639-1 or -2, "en", "ger"); empty when untold.
    QString Language;
    QString Title;
    // The subtitle file it comes from; empty for a stream of the file itself.
    QString FileName;
};

class IStreamSelect {
public:
    virtual ~IStreamSelect() = default;
    // The file's streams first, in their order, then the subtitle files in the order they came.
    virtual std::vector<TQmTrack> GetTracks(TQmTrackKind kind) const = 0;
    // The track that plays or shows; -1 for none (no such stream, or subtitles off).
    virtual int GetCurrentTrack(TQmTrackKind kind) const = 0;
    // index -1 turns subtitles off; false for an index with no track.
    virtual bool SelectTrack(TQmTrackKind kind, int index) = 0;
    // Adds a subtitle file as the last subtitle track and shows it; false, and nothing added,
    // when the graph shows no video or the file holds no subtitles GStreamer can read.
    virtual bool AddSubtitleFile(const QString& fileName) = 0;
};
