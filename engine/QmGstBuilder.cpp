#include "engine/QmGstBuilder.h"

#include "engine/QmEngineLog.h"
#include "engine/QmVideoOutput.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

enum TQmCapsKind { ckVideo, ckAudio, ckFinal, ckEncoded };

// What a stream's caps need: a raw video or audio chain, nothing (text and subpictures stay
// unlinked), or decoding first.
TQmCapsKind KindOf(const GstCaps* caps)
{
    if (!caps || gst_caps_is_any(caps) || gst_caps_is_empty(caps))
        return ckEncoded;
    const QByteArray name(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    if (name == "video/x-raw")
        return ckVideo;
    if (name == "audio/x-raw")
        return ckAudio;
    if (name.startsWith("text/") || name.startsWith("subpicture/")
        || name.startsWith("closedcaption/"))
        return ckFinal;
    return ckEncoded;
}

TQmCapsPtr CapsOf(GstPad* pad)
{
    if (GstCaps* current = gst_pad_get_current_caps(pad))
        return TQmCapsPtr(current);
    return TQmCapsPtr(gst_pad_query_caps(pad, nullptr));
}

// The element's pads of one direction, as they exist now.
std::vector<TQmGstPtr<GstPad>> PadsOf(GstElement* element, GstPadDirection direction)
{
    std::vector<TQmGstPtr<GstPad>> pads;
    GST_OBJECT_LOCK(element);
    GList* list = direction == GST_PAD_SRC ? element->srcpads : element->sinkpads;
    for (GList* item = list; item; item = item->next)
        pads.push_back(AddRef(GST_PAD(item->data)));
    GST_OBJECT_UNLOCK(element);
    return pads;
}

// The element's only free sink pad when it accepts caps of that media type (or anything).
GstPad* FreeSinkAccepting(GstElement* element, const GstCaps* caps)
{
    auto sinks = PadsOf(element, GST_PAD_SINK);
    if (sinks.size() != 1 || gst_pad_is_linked(sinks.front().get()))
        return nullptr;
    TQmCapsPtr accepted(gst_pad_query_caps(sinks.front().get(), nullptr));
    if (!gst_caps_can_intersect(accepted.get(), caps))
        return nullptr;
    return sinks.front().get();
}

bool HasKlass(GstElement* element, std::initializer_list<const char*> words)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass
        = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass)
        return false;
    return std::any_of(
        words.begin(), words.end(), [klass](const char* word) { return strstr(klass, word); });
}

bool HasSometimesSource(GstElement* element)
{
    for (const GList* item
         = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(element));
         item; item = item->next) {
        auto* templ = GST_PAD_TEMPLATE(item->data);
        if (GST_PAD_TEMPLATE_DIRECTION(templ) == GST_PAD_SRC
            && GST_PAD_TEMPLATE_PRESENCE(templ) == GST_PAD_SOMETIMES)
            return true;
    }
    return false;
}

// What each output needs in front of its sink. X11 images are neither converted nor scaled
// by the server: the picture is scaled to the size of the sink's window (which the sink asks
// for) and to the display's pixel aspect, with bars where the aspects differ. XVideo and
// OpenGL scale themselves; videoscale only steps in for a pixel aspect or size the XVideo
// adaptor does not take.
QByteArray VideoRendererDescription(TQmVideoOutput output)
{
    switch (output) {
    case voOpenGL:
        return "videoconvert name=convert ! glimagesink name=videosink";
    case voXVideo:
        return "videoconvert name=convert ! videoscale name=scale ! xvimagesink name=videosink";
    case voXImage:
        break;
    }
    return "videoconvert name=convert ! videoscale name=scale ! ximagesink name=videosink";
}

// A file type holding one picture, which GStreamer decodes into one frame.
bool IsPictureFile(const GstCaps* caps)
{
    if (!caps || gst_caps_is_any(caps) || gst_caps_is_empty(caps))
        return false;
    const QByteArray name(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    return name == "image/bmp" || name == "image/png" || name == "image/jpeg"
        || name == "image/tiff";
}

// Whether pad is, or stands for, the output of a typefind element: what it gives is the type
// of the whole input.
bool IsTypeFound(GstPad* pad)
{
    TQmGstPtr<GstPad> target(
        GST_IS_GHOST_PAD(pad) ? gst_ghost_pad_get_target(GST_GHOST_PAD(pad)) : nullptr);
    TQmGstPtr<GstElement> element(gst_pad_get_parent_element(target ? target.get() : pad));
    GstElementFactory* factory = element ? gst_element_get_factory(element.get()) : nullptr;
    return factory && g_strcmp0(GST_OBJECT_NAME(factory), "typefind") == 0;
}

// On the input of a still picture's imagefreeze, until the frame comes: a picture that ends
// before its frame holds none, and is damaged (imagefreeze passes the end on, which the sink
// would take for a first frame).
GstPadProbeReturn EndWithoutPicture(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER)
        return GST_PAD_PROBE_REMOVE;
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        TQmGstPtr<GstElement> freeze(gst_pad_get_parent_element(pad));
        GError* error = g_error_new_literal(
            GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "The picture holds no frame");
        if (freeze)
            gst_element_post_message(
                freeze.get(), gst_message_new_error(GST_OBJECT(freeze.get()), error, nullptr));
        g_error_free(error);
    }
    return GST_PAD_PROBE_OK;
}

bool InLibav(GstPluginFeature* feature)
{
    return g_strcmp0(gst_plugin_feature_get_plugin_name(feature), "libav") == 0;
}

TQmCapsPtr MediaTypeCaps(TQmStreamKind kind)
{
    return TQmCapsPtr(
        gst_caps_from_string(kind == skVideo ? "video/x-raw(ANY)" : "audio/x-raw(ANY)"));
}

// Links src to the only input of sink, whatever its name.
bool Link(GstPad* src, GstElement* sink)
{
    auto sinks = PadsOf(sink, GST_PAD_SINK);
    return sinks.size() == 1 && gst_pad_link(src, sinks.front().get()) == GST_PAD_LINK_OK;
}

TQmGstPtr<GstPad> SourcePad(GstElement* element)
{
    auto sources = PadsOf(element, GST_PAD_SRC);
    return sources.size() == 1 ? std::move(sources.front()) : nullptr;
}

} // namespace

TQmGstPtr<GstElement> FindChild(GstBin* bin, const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    TQmGstPtr<GstElement> found;
    GST_OBJECT_LOCK(bin);
    for (GList* item = bin->children; item && !found; item = item->next) {
        if (wanted == GST_OBJECT_NAME(item->data))
            found = AddRef(GST_ELEMENT(item->data));
    }
    GST_OBJECT_UNLOCK(bin);
    return found;
}

QString UniqueChildName(GstBin* bin, const QString& name)
{
    QString unique = name;
    for (int n = 1; FindChild(bin, unique); ++n)
        unique = name + QStringLiteral(" %1").arg(n, 4, 10, QLatin1Char('0'));
    return unique;
}

TQmGstBuilder::TQmGstBuilder(GstBin* pipeline)
    : FPipeline(pipeline)
    , FTracks(pipeline)
{
}

TQmGstBuilder::~TQmGstBuilder()
{
    for (TWatched& watched : FWatched) {
        for (gulong handler : watched.Handlers)
            g_signal_handler_disconnect(watched.Element.get(), handler);
    }
}

void TQmGstBuilder::AddSpare(GstElement* element)
{
    gst_element_set_locked_state(element, TRUE);
    std::lock_guard guard(FLock);
    FSpare.push_back(AddRef(element));
}

void TQmGstBuilder::AddRendererFront(GstElement* element)
{
    gst_element_set_locked_state(element, TRUE);
    std::lock_guard guard(FLock);
    FRendererFront = AddRef(element);
}

void TQmGstBuilder::Forget(GstElement* element)
{
    std::lock_guard guard(FLock);
    std::erase_if(FSpare, [element](const auto& spare) { return spare.get() == element; });
    if (FRendererFront.get() == element)
        FRendererFront.reset();
    for (auto& renderer : FRenderers) {
        if (renderer.get() == element)
            renderer.reset();
    }
    std::erase_if(FWatched, [element](TWatched& watched) {
        if (watched.Element.get() != element)
            return false;
        for (gulong handler : watched.Handlers)
            g_signal_handler_disconnect(element, handler);
        return true;
    });
}

void TQmGstBuilder::Adopt(GstElement* element)
{
    Take(element);
    gst_element_sync_state_with_parent(element);
}

bool TQmGstBuilder::Take(GstElement* element)
{
    {
        std::lock_guard guard(FLock);
        const auto spare = std::find_if(
            FSpare.begin(), FSpare.end(), [element](const auto& s) { return s.get() == element; });
        if (spare == FSpare.end())
            return false;
        FSpare.erase(spare);
    }
    gst_element_set_locked_state(element, FALSE);
    return true;
}

std::vector<TQmGstPtr<GstElement>> TQmGstBuilder::Spares() const
{
    std::vector<TQmGstPtr<GstElement>> spares;
    std::lock_guard guard(FLock);
    for (const auto& spare : FSpare)
        spares.push_back(AddRef(spare.get()));
    return spares;
}

bool TQmGstBuilder::StartFile(const QString& uri, const QString& name)
{
    FTracks.StartFile(uri);
    if (TQmGstPtr<GstElement> source = SpareSourceFor(uri)) {
        GstElement* decoder = AddOwn("decodebin", QStringLiteral("Decoder"));
        TQmGstPtr<GstPad> output = SourcePad(source.get());
        if (!decoder || !output || !Link(output.get(), decoder))
            return false;
        Take(source.get());
        WatchOutputs(decoder, true);
        return true;
    }
    GstElement* decoder = AddOwn("uridecodebin", name);
    if (!decoder)
        return false;
    g_object_set(decoder, "uri", uri.toUtf8().constData(), nullptr);
    WatchOutputs(decoder, true);
    return true;
}

bool TQmGstBuilder::RenderPad(GstPad* pad)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || gst_pad_is_linked(pad))
        return false;
    TQmCapsPtr caps = CapsOf(pad);
    switch (KindOf(caps.get())) {
    case ckVideo:
        return RenderRaw(pad, skVideo);
    case ckAudio:
        return RenderRaw(pad, skAudio);
    case ckFinal:
        return FTracks.AddSubtitleStream(pad);
    case ckEncoded:
        return RenderEncoded(pad, caps.get());
    }
    return false;
}

bool TQmGstBuilder::IsComplete() const
{
    std::lock_guard guard(FLock);
    return std::none_of(
        FWatched.begin(), FWatched.end(), [](const TWatched& watched) { return watched.Pending; });
}

TQmGstPtr<GstElement> TQmGstBuilder::StreamDecoderOf(GstObject* object) const
{
    // The pipeline's child that holds object.
    TQmGstPtr<GstObject> child = AddRef(object);
    while (child) {
        TQmGstPtr<GstObject> parent(gst_object_get_parent(child.get()));
        if (parent.get() == GST_OBJECT(FPipeline))
            break;
        child = std::move(parent);
    }
    std::lock_guard guard(FLock);
    for (const TWatched& watched : FWatched) {
        if (child && watched.OneStream && GST_OBJECT(watched.Element.get()) == child.get())
            return AddRef(watched.Element.get());
    }
    return nullptr;
}

TQmGstPtr<GstElement> TQmGstBuilder::Renderer(TQmStreamKind kind) const
{
    std::lock_guard guard(FLock);
    return AddRef(FRenderers[kind].get());
}

bool TQmGstBuilder::ClaimChain(TQmStreamKind kind)
{
    std::unique_lock guard(FLock);
    FChainDone.wait(guard, [&] { return !FBuilding[kind]; });
    if (FRenderers[kind])
        return false;
    FBuilding[kind] = true;
    return true;
}

void TQmGstBuilder::ChainBuilt(TQmStreamKind kind, GstElement* renderer)
{
    {
        std::lock_guard guard(FLock);
        FBuilding[kind] = false;
        FRenderers[kind] = AddRef(renderer);
    }
    FChainDone.notify_all();
}

bool TQmGstBuilder::RenderRaw(GstPad* pad, TQmStreamKind kind)
{
    // One stream of each kind is played; further audio streams wait in the audio selector,
    // further video streams stay unlinked, which the demuxer's queues handle.
    if (!ClaimChain(kind))
        return kind == skAudio && FTracks.JoinAudio(pad);
    GstElement* renderer = BuildChain(pad, kind);
    ChainBuilt(kind, renderer);
    if (renderer && kind == skVideo)
        FTracks.OverlayReady();
    return renderer != nullptr;
}

GstElement* TQmGstBuilder::BuildChain(GstPad* pad, TQmStreamKind kind)
{
    const char* converterFactory = kind == skVideo ? "videoconvert" : "audioconvert";
    const QString converterName
        = kind == skVideo ? QStringLiteral("Video Converter") : QStringLiteral("Audio Converter");

    std::vector<GstElement*> chain; // linked, in stream order
    TQmGstPtr<GstPad> tail = AddRef(pad);
    // A picture's one frame, followed by the end, would show for a moment: it is shown for as
    // long as it is open instead.
    if (GstElement* freeze = kind == skVideo && FPicture
            ? AddOwn("imagefreeze", QStringLiteral("Still Picture"))
            : nullptr) {
        if (Link(tail.get(), freeze)) {
            TQmGstPtr<GstPad> input(gst_element_get_static_pad(freeze, "sink"));
            gst_pad_add_probe(input.get(),
                static_cast<GstPadProbeType>(
                    GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                EndWithoutPicture, nullptr, nullptr);
            chain.push_back(freeze);
            tail = SourcePad(freeze);
        } else {
            gst_bin_remove(FPipeline, freeze);
        }
    }
    if (GstElement* selector = kind == skAudio ? FTracks.AudioSelector(pad) : nullptr) {
        chain.push_back(selector);
        tail = SourcePad(selector);
    }
    // A user's element gets a converter in front, which passes buffers through untouched when
    // the element takes the format as it comes.
    const auto linkConverted = [&](GstElement* element) {
        GstElement* converter = AddOwn(converterFactory, converterName);
        TQmGstPtr<GstPad> converted = converter ? SourcePad(converter) : nullptr;
        if (converter && Link(tail.get(), converter) && Link(converted.get(), element)) {
            chain.push_back(converter);
            chain.push_back(element);
            return true;
        }
        qCWarning(lcEngine) << "Element" << GST_OBJECT_NAME(element) << "does not fit the stream";
        gst_element_set_locked_state(element, TRUE);
        if (converter)
            gst_bin_remove(FPipeline, converter);
        return false;
    };
    // Taken even when it fails to link, so it is not offered again.
    while (TQmGstPtr<GstElement> filter = SpareFilterFor(kind, false)) {
        if (Take(filter.get()) && linkConverted(filter.get()))
            tail = SourcePad(filter.get());
    }
    // Subtitles become part of the picture after the user's filters, before any renderer.
    if (GstElement* overlay = kind == skVideo ? FTracks.Overlay(tail.get()) : nullptr) {
        chain.push_back(overlay);
        tail = SourcePad(overlay);
    }
    TQmGstPtr<GstElement> renderer = SpareFilterFor(kind, true);
    if (renderer && !Take(renderer.get()))
        renderer.reset();
    if (!renderer && kind == skVideo) {
        TQmGstPtr<GstElement> front;
        {
            std::lock_guard guard(FLock);
            front = std::move(FRendererFront);
        }
        if (front) {
            gst_element_set_locked_state(front.get(), FALSE);
            if (linkConverted(front.get()))
                tail = SourcePad(front.get());
        }
    }
    if (renderer && !linkConverted(renderer.get()))
        renderer.reset();
    GstElement* rendering = renderer.get();
    if (!rendering) {
        rendering = AddRenderer(kind);
        if (!rendering || !Link(tail.get(), rendering)) {
            qCWarning(lcEngine) << "No renderer takes the stream of" << GST_OBJECT_NAME(pad);
            return nullptr;
        }
        chain.push_back(rendering);
    }
    // Downstream first, so that every element is ready before data reaches it.
    for (auto element = chain.rbegin(); element != chain.rend(); ++element)
        gst_element_sync_state_with_parent(*element);
    return rendering;
}

bool TQmGstBuilder::RenderEncoded(GstPad* pad, GstCaps* caps)
{
    // The link decides between two streams that found the same spare: its input takes one.
    if (TQmGstPtr<GstElement> decoder = SpareDecoderFor(caps)) {
        if (TQmGstPtr<GstPad> input = AddRef(FreeSinkAccepting(decoder.get(), caps));
            input && gst_pad_link(pad, input.get()) == GST_PAD_LINK_OK) {
            Take(decoder.get());
            WatchOutputs(decoder.get(), false);
            gst_element_sync_state_with_parent(decoder.get());
            return true;
        }
    }
    GstElement* decoder = AddOwn("decodebin", QStringLiteral("Decoder"));
    if (!decoder || !Link(pad, decoder))
        return false;
    WatchOutputs(decoder, true, true);
    gst_element_sync_state_with_parent(decoder);
    return true;
}

TQmGstPtr<GstElement> TQmGstBuilder::SpareDecoderFor(GstCaps* caps) const
{
    for (auto& spare : Spares()) {
        if (HasKlass(spare.get(), { "Decoder", "Demux", "Parser", "Depayloader" })
            && FreeSinkAccepting(spare.get(), caps))
            return std::move(spare);
    }
    return nullptr;
}

TQmGstPtr<GstElement> TQmGstBuilder::SpareFilterFor(TQmStreamKind kind, bool sink) const
{
    TQmCapsPtr caps = MediaTypeCaps(kind);
    for (auto& spare : Spares()) {
        GstElement* element = spare.get();
        const bool isSink = GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK);
        if (isSink != sink || GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SOURCE)
            || !FreeSinkAccepting(element, caps.get()))
            continue;
        if (sink)
            return std::move(spare);
        // A filter has exactly one output, already there, and it gives the same kind of stream.
        auto sources = PadsOf(element, GST_PAD_SRC);
        if (sources.size() != 1 || HasSometimesSource(element))
            continue;
        TQmCapsPtr produced(gst_pad_query_caps(sources.front().get(), nullptr));
        if (gst_caps_can_intersect(produced.get(), caps.get()))
            return std::move(spare);
    }
    return nullptr;
}

TQmGstPtr<GstElement> TQmGstBuilder::SpareSourceFor(const QString& uri) const
{
    for (auto& spare : Spares()) {
        GstElement* element = spare.get();
        if (!GST_IS_URI_HANDLER(element) || !SourcePad(element))
            continue;
        TQmCharPtr reads(gst_uri_handler_get_uri(GST_URI_HANDLER(element)));
        if (reads && uri == QString::fromUtf8(reads.get()))
            return std::move(spare);
    }
    return nullptr;
}

GstElement* TQmGstBuilder::AddOwn(const char* factory, const QString& name)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element) {
        qCWarning(lcEngine) << "Element" << factory << "is not installed";
        return nullptr;
    }
    if (AddNamed(element, name))
        return element;
    gst_object_unref(gst_object_ref_sink(element));
    return nullptr;
}

bool TQmGstBuilder::AddNamed(GstElement* element, const QString& name)
{
    std::lock_guard guard(FNameLock);
    gst_object_set_name(GST_OBJECT(element), UniqueChildName(FPipeline, name).toUtf8().constData());
    return gst_bin_add(FPipeline, element);
}

GstElement* TQmGstBuilder::AddRenderer(TQmStreamKind kind)
{
    // A bin whose converters pass buffers through when the sink takes the decoded format, so
    // a frame is converted at most once on its way to the screen.
    const bool video = kind == skVideo;
    const QByteArray description = video
        ? VideoRendererDescription(CurrentVideoOutput())
        : QByteArray("audioconvert name=convert ! audioresample name=resample ! volume "
                     "name=volume ! autoaudiosink name=audiosink");
    GError* error = nullptr;
    TQmGstPtr<GstElement> renderer
        = TakeRef(gst_parse_bin_from_description(description.constData(), TRUE, &error));
    TQmErrorPtr owned(error);
    if (!renderer) {
        qCWarning(lcEngine) << "Renderer cannot be made:" << (error ? error->message : "");
        return nullptr;
    }
    const QString name
        = video ? QStringLiteral("Video Renderer") : QStringLiteral("Audio Renderer");
    return AddNamed(renderer.get(), name) ? renderer.get() : nullptr;
}

void TQmGstBuilder::WatchOutputs(GstElement* element, bool autoplug, bool oneStream)
{
    {
        // Under the lock, so that no-more-pads finds the element listed.
        std::lock_guard guard(FLock);
        TWatched watched { AddRef(element), {}, false, oneStream };
        if (HasSometimesSource(element)) {
            watched.Handlers.push_back(
                g_signal_connect(element, "pad-added", G_CALLBACK(OnPadAdded), this));
            watched.Handlers.push_back(
                g_signal_connect(element, "no-more-pads", G_CALLBACK(OnNoMorePads), this));
            watched.Pending = true;
        }
        if (autoplug) {
            watched.Handlers.push_back(g_signal_connect(
                element, "autoplug-continue", G_CALLBACK(OnAutoplugContinue), this));
            watched.Handlers.push_back(g_signal_connect(
                element, "autoplug-factories", G_CALLBACK(OnAutoplugFactories), nullptr));
            watched.Handlers.push_back(
                g_signal_connect(element, "autoplug-sort", G_CALLBACK(OnAutoplugSort), this));
        }
        FWatched.push_back(std::move(watched));
    }
    for (const auto& pad : PadsOf(element, GST_PAD_SRC))
        RenderPad(pad.get());
}

void TQmGstBuilder::OnPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    // Streaming thread.
    static_cast<TQmGstBuilder*>(self)->RenderPad(pad);
}

void TQmGstBuilder::OnNoMorePads(GstElement* element, gpointer self)
{
    // Streaming thread.
    auto* builder = static_cast<TQmGstBuilder*>(self);
    std::lock_guard guard(builder->FLock);
    for (TWatched& watched : builder->FWatched) {
        if (watched.Element.get() == element)
            watched.Pending = false;
    }
}

gboolean TQmGstBuilder::OnAutoplugContinue(
    GstElement* bin, GstPad* pad, GstCaps* caps, gpointer self)
{
    // Streaming thread.
    auto* builder = static_cast<TQmGstBuilder*>(self);
    if (IsPictureFile(caps) && IsTypeFound(pad) && builder->IsFileDecoder(bin))
        builder->FPicture = true;
    // A stream a spare decoder or demuxer takes is handed out as it is, to be linked to that
    // element in pad-added.
    return builder->SpareDecoderFor(caps) == nullptr;
}

bool TQmGstBuilder::IsFileDecoder(GstElement* element) const
{
    std::lock_guard guard(FLock);
    return std::any_of(FWatched.begin(), FWatched.end(), [element](const TWatched& watched) {
        return watched.Element.get() == element && !watched.OneStream;
    });
}

GValueArray* TQmGstBuilder::OnAutoplugFactories(GstElement*, GstPad*, GstCaps* caps, gpointer)
{
    // Streaming thread. decodebin's own choice (the decodable factories of a rank, best
    // first), but where one of libav's picture decoders comes first, gdkpixbufdec, of no rank,
    // goes before it: libav's take each block the source reads for a whole picture and find
    // none in a file larger than one block (BMP, TIFF).
    GList* decodable = g_list_sort(gst_element_factory_list_get_elements(
                                       GST_ELEMENT_FACTORY_TYPE_DECODABLE, GST_RANK_MARGINAL),
        gst_plugin_feature_rank_compare_func);
    GList* fitting
        = gst_element_factory_list_filter(decodable, caps, GST_PAD_SINK, gst_caps_is_fixed(caps));
    gst_plugin_feature_list_free(decodable);
    if (fitting && IsPictureFile(caps) && InLibav(GST_PLUGIN_FEATURE(fitting->data))) {
        if (GstElementFactory* whole = gst_element_factory_find("gdkpixbufdec")) {
            if (gst_element_factory_can_sink_any_caps(whole, caps))
                fitting = g_list_prepend(fitting, whole);
            else
                gst_object_unref(whole);
        }
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray* factories = g_value_array_new(g_list_length(fitting));
    for (GList* item = fitting; item; item = item->next) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, GST_TYPE_ELEMENT_FACTORY);
        g_value_set_object(&value, item->data);
        g_value_array_append(factories, &value);
        g_value_unset(&value);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    gst_plugin_feature_list_free(fitting);
    return factories;
}

GValueArray* TQmGstBuilder::OnAutoplugSort(
    GstElement*, GstPad*, GstCaps*, GValueArray* factories, gpointer)
{
    // Streaming thread. Of decoders of the same rank (MP3's: mpg123 and libav's), one outside
    // libav goes first: libav links some 180 libraries (about 100 ms and 30 MiB resident) that a
    // file may need nothing else of. The order is otherwise decodebin's.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    std::vector<GstPluginFeature*> order;
    for (guint i = 0; i < factories->n_values; ++i)
        order.push_back(
            GST_PLUGIN_FEATURE(g_value_get_object(g_value_array_get_nth(factories, i))));
    bool moved = false;
    for (auto run = order.begin(); run != order.end();) {
        const guint rank = gst_plugin_feature_get_rank(*run);
        const auto end = std::find_if(run, order.end(), [rank](GstPluginFeature* feature) {
            return gst_plugin_feature_get_rank(feature) != rank;
        });
        const auto libav = std::find_if(run, end, InLibav);
        if (std::find_if_not(libav, end, InLibav) != end) {
            std::stable_partition(run, end, [](GstPluginFeature* f) { return !InLibav(f); });
            moved = true;
        }
        run = end;
    }
    if (!moved)
        return nullptr;
    GValueArray* sorted = g_value_array_new(factories->n_values);
    for (GstPluginFeature* feature : order) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, GST_TYPE_ELEMENT_FACTORY);
        g_value_set_object(&value, feature);
        g_value_array_append(sorted, &value);
        g_value_unset(&value);
    }
    return sorted;
    G_GNUC_END_IGNORE_DEPRECATIONS
}
