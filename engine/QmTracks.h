#pragma once

// Private to the engine: the streams of a file the user chooses among. Every audio stream goes
// into an input-selector ("Audio Selector") in front of the audio chain; the file's subtitle
// text streams and subtitle files go into another ("Subtitle Selector") that feeds a text
// overlay ("Subtitle Overlay") in front of the video renderer, so that subtitles are part of
// the picture whatever draws it. Switching is the selectors' active pad: nothing is rebuilt.
// textoverlay rather than subtitleoverlay: the latter sets up its renderer only once it knows
// the video's format and loses a subtitle file's first lines that arrive before.
//
// Threads: the builder calls AudioSelector, JoinAudio, AddSubtitleStream, Overlay and
// OverlayReady from the GUI thread or streaming threads; the rest runs on the GUI thread. FLock
// guards the lists against the streaming threads.

#include "engine/QmGstPtr.h"
#include "engine/QmStreamSelect.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class QTemporaryFile;

class TQmTracks {
public:
    explicit TQmTracks(GstBin* pipeline);
    ~TQmTracks();
    TQmTracks(const TQmTracks&) = delete;
    TQmTracks& operator=(const TQmTracks&) = delete;

    // Tracks are kept for a file the graph renders (not for a disc, whose navigator chooses its
    // own streams): the subtitle files beside the file at uri are offered once the video is
    // shown. Before the pipeline runs.
    void StartFile(const QString& uri);
    // The selector the first audio stream goes through, linked to pad and not yet started: the
    // audio chain is built from its output. None when it cannot be made.
    GstElement* AudioSelector(GstPad* pad);
    // A further audio stream joins the selector; false when there is none.
    bool JoinAudio(GstPad* pad);
    // Takes a decoded subtitle stream; it waits for the video when there is none yet.
    bool AddSubtitleStream(GstPad* pad);
    // The overlay for the video stream leaving tail, linked to it and not yet started; none
    // when the overlay element is missing.
    GstElement* Overlay(GstPad* tail);
    // The overlay and what follows it run: the subtitles waiting for it are linked now.
    void OverlayReady();

    std::vector<TQmTrack> GetTracks(TQmTrackKind kind) const;
    int GetCurrentTrack(TQmTrackKind kind) const;
    bool SelectTrack(TQmTrackKind kind, int index);
    // Checks the file first: a file GStreamer cannot read as subtitles adds nothing. True
    // when added; the graph then has to bring the new input to its position.
    bool AddSubtitleFile(const QString& fileName);

private:
    struct TInput {
        TQmGstPtr<GstPad> Pad; // the selector's sink pad
        QString FileName;
    };

    bool LinkInput(GstElement* selector, TQmTrackKind kind, GstPad* pad, const QString& fileName);
    bool LinkSubtitle(GstPad* pad, const QString& fileName);
    bool LinkSubtitleFile(const QString& fileName, bool show);
    GstElement* AddElement(const char* factory, const QString& name);
    GstElement* MakeSelector(const QString& name);

    GstBin* FPipeline;
    mutable std::recursive_mutex FLock;
    TQmGstPtr<GstElement> FAudioSelector;
    TQmGstPtr<GstElement> FSubtitleSelector;
    TQmGstPtr<GstElement> FOverlay; // the bin
    TQmGstPtr<GstElement> FText; // its textoverlay
    bool FActive = false;
    bool FOverlayReady = false;
    std::vector<TInput> FInputs[2];
    std::vector<TQmGstPtr<GstPad>> FWaitingStreams;
    QStringList FWaitingFiles;
    QString FEncoding;
    // SubRip copies of SSA and ASS scripts, read while the graph lives.
    std::vector<std::unique_ptr<QTemporaryFile>> FCopies;
};
