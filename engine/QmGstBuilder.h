#pragma once

// Private to the engine: links the streams of a pipeline to renderers, through the elements
// the user put into the graph where their pads accept a stream, through GStreamer's
// autoplugging otherwise.
//
// Threads: the GUI thread starts the work (StartFile, RenderPad, Adopt); then decodebin's and
// demuxers' pad-added, no-more-pads and autoplug-continue signals call in on streaming
// threads. Everything runs under FLock and touches only the pipeline and this object
// (autoplug-sort, also called in, touches neither).

#include "engine/QmGstPtr.h"
#include "engine/QmTracks.h"

#include <QString>

#include <mutex>
#include <vector>

enum TQmStreamKind { skVideo, skAudio };

class TQmGstBuilder {
public:
    explicit TQmGstBuilder(GstBin* pipeline);
    // The pipeline must be in NULL: no streaming thread may call in any more.
    ~TQmGstBuilder();
    TQmGstBuilder(const TQmGstBuilder&) = delete;
    TQmGstBuilder& operator=(const TQmGstBuilder&) = delete;

    // An element the user added to the graph (held in NULL until a stream uses it); elements
    // are offered to streams in the order they were added.
    void AddSpare(GstElement* element);
    // An element to link right in front of the video renderer the builder makes, after the
    // user's elements and the subtitle overlay (held in NULL until then; one at a time). A
    // renderer of the user's leaves it unused.
    void AddRendererFront(GstElement* element);
    // The element leaves the graph.
    void Forget(GstElement* element);
    // Takes a spare element into playback: it follows the pipeline's state from now on.
    void Adopt(GstElement* element);

    // Starts rendering uri: through a spare source reading it and a decodebin, or a new
    // uridecodebin named name. The pipeline then has to preroll.
    bool StartFile(const QString& uri, const QString& name);
    // Renders the stream of pad, a free source pad; false when nothing could take it.
    bool RenderPad(GstPad* pad);

    // No element is still expected to announce streams.
    bool IsComplete() const;
    // The decoder added for one stream of a demuxer that object is or is inside; none when it
    // is not in one.
    TQmGstPtr<GstElement> StreamDecoderOf(GstObject* object) const;
    // The renderer a stream of that kind was linked to, or none.
    TQmGstPtr<GstElement> Renderer(TQmStreamKind kind) const;
    // The audio and subtitle streams to choose among.
    TQmTracks& Tracks() { return FTracks; }

private:
    struct TWatched {
        TQmGstPtr<GstElement> Element;
        std::vector<gulong> Handlers;
        // It has not announced all its streams yet.
        bool Pending = false;
        // A decoder of one stream of a demuxer.
        bool OneStream = false;
    };

    bool RenderPadLocked(GstPad* pad);
    bool RenderRaw(GstPad* pad, TQmStreamKind kind);
    bool RenderEncoded(GstPad* pad, GstCaps* caps);
    GstElement* SpareDecoderFor(GstCaps* caps) const;
    GstElement* SpareFilterFor(TQmStreamKind kind, bool sink) const;
    GstElement* SpareSourceFor(const QString& uri) const;
    void Use(GstElement* element);
    // Adds an element of the builder's own under a unique name; none when the factory is
    // missing.
    GstElement* AddOwn(const char* factory, const QString& name);
    GstElement* AddRenderer(TQmStreamKind kind);
    // Renders the source pads the element has and those it will announce.
    void WatchOutputs(GstElement* element, bool autoplug, bool oneStream = false);
    void Unwatch(GstElement* element);

    static void OnPadAdded(GstElement* element, GstPad* pad, gpointer self);
    static void OnNoMorePads(GstElement* element, gpointer self);
    static gboolean OnAutoplugContinue(GstElement* bin, GstPad* pad, GstCaps* caps, gpointer self);
    static GValueArray* OnAutoplugSort(
        GstElement* bin, GstPad* pad, GstCaps* caps, GValueArray* factories, gpointer self);

    GstBin* FPipeline;
    mutable std::recursive_mutex FLock;
    std::vector<TQmGstPtr<GstElement>> FSpare;
    TQmGstPtr<GstElement> FRendererFront; // while it waits for the video renderer
    std::vector<TWatched> FWatched;
    TQmGstPtr<GstElement> FRenderers[2];
    TQmTracks FTracks;
};

// The element of bin (not of its sub-bins) named name, or none.
TQmGstPtr<GstElement> FindChild(GstBin* bin, const QString& name);
// name, or name with " 0001", " 0002"… when an element of bin has it already.
QString UniqueChildName(GstBin* bin, const QString& name);
