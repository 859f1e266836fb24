#include "engine/QmTracks.h"

#include "engine/QmEngineLog.h"
#include "engine/QmGstBuilder.h"
#include "engine/QmSubtitleFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Subtitle scripts are small; anything this large is not one.
constexpr qint64 MaxScriptSize = 16 * 1024 * 1024;
// How long reading the start of a subtitle file may take before it counts as unreadable.
constexpr GstClockTime CheckTimeout = 5 * GST_SECOND;

bool IsSsaScript(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("ass") || suffix == QLatin1String("ssa");
}

// The file subparse is to read: the file itself, or for an SSA or ASS script, which subparse
// does not know, a SubRip copy kept in keep. Empty when there is nothing to read.
QString SubRipFile(const QString& fileName, std::vector<std::unique_ptr<QTemporaryFile>>& keep)
{
    if (!IsSsaScript(fileName))
        return fileName;
    QFile file(fileName);
    if (file.size() > MaxScriptSize || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray subRip = SsaToSubRip(file.readAll());
    auto copy = std::make_unique<QTemporaryFile>(
        QDir::tempPath() + QStringLiteral("/qmplayer-XXXXXX.srt"));
    if (subRip.isEmpty() || !copy->open() || copy->write(subRip) != subRip.size() || !copy->flush())
        return {};
    keep.push_back(std::move(copy));
    return keep.back()->fileName();
}

GstElement* MakeFileSource(const QString& fileName)
{
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    if (source)
        g_object_set(source, "location", QFile::encodeName(fileName).constData(), nullptr);
    return source;
}

GstElement* MakeParser(const QString& encoding)
{
    GstElement* parser = gst_element_factory_make("subparse", nullptr);
    if (parser && !encoding.isEmpty())
        g_object_set(parser, "subtitle-encoding", encoding.toUtf8().constData(), nullptr);
    return parser;
}

// Whether subparse makes subtitles of the file: it has to deliver its first one.
bool ReadsAsSubtitles(const QString& fileName, const QString& encoding)
{
    // Opening a pipe or a device would block the GUI thread.
    std::vector<std::unique_ptr<QTemporaryFile>> copies;
    const QString path = QFileInfo(fileName).isFile() ? SubRipFile(fileName, copies) : QString();
    if (path.isEmpty())
        return false;
    TQmGstPtr<GstElement> pipeline = TakeRef(gst_pipeline_new(nullptr));
    GstElement* source = MakeFileSource(path);
    GstElement* parser = MakeParser(encoding);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    for (GstElement* element : { source, parser, sink }) {
        if (element)
            gst_bin_add(GST_BIN(pipeline.get()), element);
    }
    if (!source || !parser || !sink || !gst_element_link_many(source, parser, sink, nullptr))
        return false;
    g_object_set(sink, "sync", FALSE, nullptr);
    GstState state = GST_STATE_NULL;
    const bool read
        = gst_element_set_state(pipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
        && gst_element_get_state(pipeline.get(), &state, nullptr, CheckTimeout)
            == GST_STATE_CHANGE_SUCCESS;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!read)
        qCWarning(lcEngine) << "No subtitles in" << fileName;
    return read;
}

// The language and title the stream's tags give, the first found of each.
void ReadTags(const GstTagList* tags, TQmTrack& track)
{
    gchar* text = nullptr;
    if (track.Language.isEmpty() && gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, &text))
        track.Language = QString::fromUtf8(TQmCharPtr(text).get());
    if (track.Title.isEmpty() && gst_tag_list_get_string(tags, GST_TAG_TITLE, &text))
        track.Title = QString::fromUtf8(TQmCharPtr(text).get());
}

void ReadPadTags(GstPad* pad, TQmTrack& track)
{
    for (guint i = 0;; ++i) {
        GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_TAG, i);
        if (!event)
            break;
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        ReadTags(tags, track);
        gst_event_unref(event);
    }
    if (TQmGstPtr<GstStream> stream { gst_pad_get_stream(pad) }) {
        if (GstTagList* tags = gst_stream_get_tags(stream.get())) {
            ReadTags(tags, track);
            gst_tag_list_unref(tags);
        }
    }
}

// The pad that feeds pad inside its element (or ghost pad), when there is exactly one.
TQmGstPtr<GstPad> InternalFeed(GstPad* pad)
{
    TQmGstPtr<GstPad> feed;
    int count = 0;
    GstIterator* links = gst_pad_iterate_internal_links(pad);
    GValue link = G_VALUE_INIT;
    while (links && gst_iterator_next(links, &link) == GST_ITERATOR_OK) {
        if (++count == 1)
            feed = AddRef(GST_PAD(g_value_get_object(&link)));
        g_value_reset(&link);
    }
    g_value_unset(&link);
    if (links)
        gst_iterator_free(links);
    return count == 1 ? std::move(feed) : nullptr;
}

// The stream's language and title. The demuxer sends them before the stream's first data, but
// the queues after it may not have passed them on (nor the stream's start) when the graph has
// prerolled: then they are read on the way upstream, as far as where the stream leaves the
// demuxer (the first pad whose element takes a stream of another id in).
TQmTrack StreamTrack(GstPad* pad)
{
    TQmTrack track;
    TQmGstPtr<GstPad> current = AddRef(pad);
    while (current && (track.Language.isEmpty() || track.Title.isEmpty())) {
        ReadPadTags(current.get(), track);
        if (GST_PAD_IS_SINK(current.get())) {
            current.reset(gst_pad_get_peer(current.get()));
            continue;
        }
        TQmGstPtr<GstPad> feed = InternalFeed(current.get());
        const TQmCharPtr id(gst_pad_get_stream_id(current.get()));
        const TQmCharPtr fedId(feed ? gst_pad_get_stream_id(feed.get()) : nullptr);
        if (id && (!fedId || !g_str_equal(id.get(), fedId.get())))
            break;
        current = std::move(feed);
    }
    return track;
}

} // namespace

TQmTracks::~TQmTracks() = default;

TQmTracks::TQmTracks(GstBin* pipeline)
    : FPipeline(pipeline)
{
    // subparse's own choice when the environment names none: the 8-bit code page of the
    // user's language, where subtitles are not in Unicode.
    if (qEnvironmentVariableIsEmpty("GST_SUBTITLE_ENCODING"))
        FEncoding = LegacySubtitleEncoding(QLocale::system());
}

void TQmTracks::StartFile(const QString& uri)
{
    {
        std::lock_guard guard(FLock);
        FActive = true;
    }
    const QStringList files = FindSubtitleFiles(uri);
    for (const QString& file : files) {
        if (ReadsAsSubtitles(file, FEncoding)) {
            std::lock_guard guard(FLock);
            FWaitingFiles << file;
        }
    }
}

GstElement* TQmTracks::AddElement(const char* factory, const QString& name)
{
    GstElement* element
        = gst_element_factory_make(factory, UniqueChildName(FPipeline, name).toUtf8().constData());
    if (!element) {
        qCWarning(lcEngine) << "Element" << factory << "is not installed";
        return nullptr;
    }
    gst_bin_add(FPipeline, element);
    return element;
}

GstElement* TQmTracks::MakeSelector(const QString& name)
{
    // Streams not chosen keep pace with the chosen one, so that the one chosen next goes on
    // where the picture is.
    return AddElement("input-selector", name);
}

GstElement* TQmTracks::AudioSelector(GstPad* pad)
{
    std::lock_guard guard(FLock);
    if (!FActive || FAudioSelector)
        return nullptr;
    GstElement* selector = MakeSelector(QStringLiteral("Audio Selector"));
    if (!selector)
        return nullptr;
    if (!LinkInput(selector, tkAudio, pad, {})) {
        gst_bin_remove(FPipeline, selector);
        return nullptr;
    }
    FAudioSelector = AddRef(selector);
    return selector;
}

bool TQmTracks::JoinAudio(GstPad* pad)
{
    std::lock_guard guard(FLock);
    return FAudioSelector && LinkInput(FAudioSelector.get(), tkAudio, pad, {});
}

bool TQmTracks::LinkInput(
    GstElement* selector, TQmTrackKind kind, GstPad* pad, const QString& fileName)
{
    TQmGstPtr<GstPad> input(gst_element_request_pad_simple(selector, "sink_%u"));
    if (!input || gst_pad_link(pad, input.get()) != GST_PAD_LINK_OK) {
        if (input)
            gst_element_release_request_pad(selector, input.get());
        return false;
    }
    // The first stream plays until another is chosen.
    auto& inputs = FInputs[kind];
    if (inputs.empty())
        g_object_set(selector, "active-pad", input.get(), nullptr);
    // The file's own streams come before the subtitle files, whichever was linked first.
    const auto place = fileName.isEmpty() ? std::find_if(inputs.begin(), inputs.end(),
                           [](const TInput& other) { return !other.FileName.isEmpty(); })
                                          : inputs.end();
    inputs.insert(place, { std::move(input), fileName });
    return true;
}

bool TQmTracks::AddSubtitleStream(GstPad* pad)
{
    // Picture subtitles and closed captions have no renderer here: they stay unlinked.
    TQmCapsPtr caps(gst_pad_query_caps(pad, nullptr));
    const gchar* type = gst_caps_is_empty(caps.get())
        ? ""
        : gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    if (!g_str_has_prefix(type, "text/x-raw"))
        return false;
    std::lock_guard guard(FLock);
    if (!FActive)
        return false;
    if (FOverlayReady)
        return LinkSubtitle(pad, {});
    FWaitingStreams.push_back(AddRef(pad));
    return false;
}

GstElement* TQmTracks::Overlay(GstPad* tail)
{
    std::lock_guard guard(FLock);
    if (!FActive || FOverlay)
        return nullptr;
    // The text is drawn into the frames themselves (plain raw video leaves the bin), not
    // handed on as an overlay for the sink to draw, which filters put in front of the
    // renderer later (the colour mixer) would not pass on.
    GError* error = nullptr;
    TQmGstPtr<GstElement> bin = TakeRef(gst_parse_bin_from_description(
        "textoverlay name=text silent=true wait-text=false ! capsfilter name=plain "
        "caps=video/x-raw",
        FALSE, &error));
    TQmErrorPtr owned(error);
    TQmGstPtr<GstElement> text
        = bin ? FindChild(GST_BIN(bin.get()), QStringLiteral("text")) : nullptr;
    TQmGstPtr<GstElement> plain
        = bin ? FindChild(GST_BIN(bin.get()), QStringLiteral("plain")) : nullptr;
    const auto ghost = [&](GstElement* element, const char* pad, const char* name) {
        TQmGstPtr<GstPad> target(gst_element_get_static_pad(element, pad));
        return target && gst_element_add_pad(bin.get(), gst_ghost_pad_new(name, target.get()));
    };
    if (!text || !plain || !ghost(text.get(), "video_sink", "video_sink")
        || !ghost(text.get(), "text_sink", "text_sink") || !ghost(plain.get(), "src", "src")) {
        qCWarning(lcEngine) << "No subtitle overlay:" << (error ? error->message : "");
        return nullptr;
    }
    GstElement* overlay = bin.get();
    gst_object_set_name(GST_OBJECT(overlay),
        UniqueChildName(FPipeline, QStringLiteral("Subtitle Overlay")).toUtf8().constData());
    gst_bin_add(FPipeline, overlay);
    TQmGstPtr<GstPad> input(gst_element_get_static_pad(overlay, "video_sink"));
    if (!input || gst_pad_link(tail, input.get()) != GST_PAD_LINK_OK) {
        qCWarning(lcEngine) << "The subtitle overlay does not take the video";
        gst_bin_remove(FPipeline, overlay);
        return nullptr;
    }
    FOverlay = AddRef(overlay);
    FText = std::move(text);
    return overlay;
}

void TQmTracks::OverlayReady()
{
    std::lock_guard guard(FLock);
    if (!FOverlay || FOverlayReady)
        return;
    FOverlayReady = true;
    for (const auto& pad : FWaitingStreams)
        LinkSubtitle(pad.get(), {});
    FWaitingStreams.clear();
    for (const QString& file : std::as_const(FWaitingFiles))
        LinkSubtitleFile(file, false);
    FWaitingFiles.clear();
}

bool TQmTracks::LinkSubtitle(GstPad* pad, const QString& fileName)
{
    if (!FSubtitleSelector) {
        GstElement* selector = MakeSelector(QStringLiteral("Subtitle Selector"));
        if (!selector)
            return false;
        // A subtitle that is on screen when its stream is chosen shows at once.
        g_object_set(selector, "cache-buffers", TRUE, nullptr);
        TQmGstPtr<GstPad> output(gst_element_get_static_pad(selector, "src"));
        TQmGstPtr<GstPad> text(gst_element_get_static_pad(FOverlay.get(), "text_sink"));
        if (!output || !text || gst_pad_link(output.get(), text.get()) != GST_PAD_LINK_OK) {
            gst_bin_remove(FPipeline, selector);
            return false;
        }
        FSubtitleSelector = AddRef(selector);
        gst_element_sync_state_with_parent(selector);
    }
    return LinkInput(FSubtitleSelector.get(), tkSubtitle, pad, fileName);
}

bool TQmTracks::LinkSubtitleFile(const QString& fileName, bool show)
{
    const QString path = SubRipFile(fileName, FCopies);
    GstElement* source = path.isEmpty() ? nullptr : MakeFileSource(path);
    GstElement* parser = MakeParser(FEncoding);
    if (!source || !parser) {
        for (GstElement* element : { source, parser }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        return false;
    }
    const QString name = QFileInfo(fileName).fileName();
    gst_object_set_name(GST_OBJECT(source), UniqueChildName(FPipeline, name).toUtf8().constData());
    gst_object_set_name(GST_OBJECT(parser),
        UniqueChildName(FPipeline, QStringLiteral("Subtitle Parser")).toUtf8().constData());
    gst_bin_add(FPipeline, source);
    gst_bin_add(FPipeline, parser);
    TQmGstPtr<GstPad> parsed(gst_element_get_static_pad(parser, "src"));
    if (!gst_element_link(source, parser) || !LinkSubtitle(parsed.get(), fileName)) {
        gst_bin_remove(FPipeline, source);
        gst_bin_remove(FPipeline, parser);
        return false;
    }
    // A file added to a running graph is chosen before it starts; what it sends before the
    // graph's flushing seek brings it to the picture's time is dropped here (the overlay
    // refuses it).
    if (show) {
        gst_pad_add_probe(
            parsed.get(),
            static_cast<GstPadProbeType>(
                GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
            [](GstPad*, GstPadProbeInfo* info, gpointer) {
                // Streaming thread.
                if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)
                    return GST_PAD_PROBE_DROP;
                return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP
                    ? GST_PAD_PROBE_REMOVE
                    : GST_PAD_PROBE_OK;
            },
            nullptr, nullptr);
        g_object_set(
            FSubtitleSelector.get(), "active-pad", FInputs[tkSubtitle].back().Pad.get(), nullptr);
        g_object_set(FText.get(), "silent", FALSE, nullptr);
    }
    gst_element_sync_state_with_parent(parser);
    gst_element_sync_state_with_parent(source);
    return true;
}

std::vector<TQmTrack> TQmTracks::GetTracks(TQmTrackKind kind) const
{
    std::lock_guard guard(FLock);
    std::vector<TQmTrack> tracks;
    for (const TInput& input : FInputs[kind]) {
        if (input.FileName.isEmpty()) {
            tracks.push_back(StreamTrack(input.Pad.get()));
        } else {
            tracks.push_back({ SubtitleFileLanguage(input.FileName),
                QFileInfo(input.FileName).fileName(), input.FileName });
        }
    }
    return tracks;
}

int TQmTracks::GetCurrentTrack(TQmTrackKind kind) const
{
    std::lock_guard guard(FLock);
    GstElement* selector = kind == tkAudio ? FAudioSelector.get() : FSubtitleSelector.get();
    if (!selector)
        return -1;
    if (kind == tkSubtitle) {
        gboolean silent = TRUE;
        g_object_get(FText.get(), "silent", &silent, nullptr);
        if (silent)
            return -1;
    }
    GstPad* active = nullptr;
    g_object_get(selector, "active-pad", &active, nullptr);
    TQmGstPtr<GstPad> owned(active);
    const auto& inputs = FInputs[kind];
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].Pad.get() == active)
            return static_cast<int>(i);
    }
    return -1;
}

bool TQmTracks::SelectTrack(TQmTrackKind kind, int index)
{
    std::lock_guard guard(FLock);
    const auto& inputs = FInputs[kind];
    if (kind == tkSubtitle && index == -1 && FOverlay) {
        g_object_set(FText.get(), "silent", TRUE, nullptr);
        return true;
    }
    if (index < 0 || index >= static_cast<int>(inputs.size()))
        return false;
    GstElement* selector = kind == tkAudio ? FAudioSelector.get() : FSubtitleSelector.get();
    g_object_set(selector, "active-pad", inputs[static_cast<size_t>(index)].Pad.get(), nullptr);
    if (kind == tkSubtitle)
        g_object_set(FText.get(), "silent", FALSE, nullptr);
    return true;
}

bool TQmTracks::AddSubtitleFile(const QString& fileName)
{
    {
        std::lock_guard guard(FLock);
        if (!FOverlayReady)
            return false;
    }
    // Checked without the lock: it runs a pipeline of its own.
    if (!ReadsAsSubtitles(fileName, FEncoding))
        return false;
    std::lock_guard guard(FLock);
    return LinkSubtitleFile(fileName, true);
}
