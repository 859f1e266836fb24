#pragma once

// Private to the engine: links the streams of a pipeline to renderers, through the elements
// the user put into the graph where their pads accept a stream, through GStreamer's
// autoplugging otherwise.
//
// Threads: the GUI thread starts the work (StartFile, RenderPad, Adopt); then decodebin's and
// demuxers' pad-added, no-more-pads and autoplug-continue signals call in on streaming
// threads, which hold GStreamer's locks meanwhile. FLock guards this object's lists and nothing
// else: what to use is decided under it (an element is taken out of the spares, a stream's
// chain is claimed), and the elements are made, added, linked and started after it is released,
// so it is never held while GStreamer takes a lock of its own. Autoplug-factories and
// autoplug-sort, also called in, touch neither the pipeline nor this object.

#include "engine/QmGstPtr.h"
#include "engine/QmTracks.h"

#include <QString>

#include <atomic>
#include <condition_variable>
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

    bool RenderRaw(GstPad* pad, TQmStreamKind kind);
    // Links the stream of pad through the user's filters to a renderer and starts them; the
    // renderer, or none.
    GstElement* BuildChain(GstPad* pad, TQmStreamKind kind);
    bool RenderEncoded(GstPad* pad, GstCaps* caps);
    // The first stream of a kind builds its chain; a later one waits until that is done. Whether
    // this one is to build it (no renderer of the kind yet).
    bool ClaimChain(TQmStreamKind kind);
    void ChainBuilt(TQmStreamKind kind, GstElement* renderer);
    // The spares as they are now, in the order they were added.
    std::vector<TQmGstPtr<GstElement>> Spares() const;
    TQmGstPtr<GstElement> SpareDecoderFor(GstCaps* caps) const;
    TQmGstPtr<GstElement> SpareFilterFor(TQmStreamKind kind, bool sink) const;
    TQmGstPtr<GstElement> SpareSourceFor(const QString& uri) const;
    // Takes a spare into playback; false when it is no spare (another stream took it).
    bool Take(GstElement* element);
    // Adds an element of the builder's own under a unique name; none when the factory is
    // missing.
    GstElement* AddOwn(const char* factory, const QString& name);
    // Adds element under name, or name with a number when that is taken.
    bool AddNamed(GstElement* element, const QString& name);
    GstElement* AddRenderer(TQmStreamKind kind);
    // Renders the source pads the element has and those it will announce.
    void WatchOutputs(GstElement* element, bool autoplug, bool oneStream = false);

    static void OnPadAdded(GstElement* element, GstPad* pad, gpointer self);
    static void OnNoMorePads(GstElement* element, gpointer self);
    static gboolean OnAutoplugContinue(GstElement* bin, GstPad* pad, GstCaps* caps, gpointer self);
    static GValueArray* OnAutoplugFactories(
        GstElement* bin, GstPad* pad, GstCaps* caps, gpointer self);
    // element decodes the file (a demuxer's stream is not its business).
    bool IsFileDecoder(GstElement* element) const;
    static GValueArray* OnAutoplugSort(
        GstElement* bin, GstPad* pad, GstCaps* caps, GValueArray* factories, gpointer self);

    GstBin* FPipeline;
    mutable std::mutex FLock;
    std::vector<TQmGstPtr<GstElement>> FSpare;
    TQmGstPtr<GstElement> FRendererFront; // while it waits for the video renderer
    std::vector<TWatched> FWatched;
    TQmGstPtr<GstElement> FRenderers[2];
    // A stream of the kind is building its chain; FChainDone tells when it is done.
    bool FBuilding[2] = {};
    std::condition_variable FChainDone;
    // Held only to name an element of our own and add it, so that two streams never pick one
    // name.
    std::mutex FNameLock;
    TQmTracks FTracks;
    // The file is a picture: its video stream is a still frame, shown until the file is closed.
    std::atomic<bool> FPicture { false };
};

// The element of bin (not of its sub-bins) named name, or none.
TQmGstPtr<GstElement> FindChild(GstBin* bin, const QString& name);
// name, or name with " 0001", " 0002"… when an element of bin has it already.
QString UniqueChildName(GstBin* bin, const QString& name);
