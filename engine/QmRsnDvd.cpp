#include "engine/QmRsnDvd.h"

#include "engine/QmEngineLog.h"

#include <QFile>

#include <gst/base/gstbasesrc.h>
#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The source creates these formats too; registering them first gives the same ids to both.
GstFormat TitleFormat()
{
    static const GstFormat format = gst_format_register("title", "DVD title");
    return format;
}

GstFormat ChapterFormat()
{
    static const GstFormat format = gst_format_register("chapter", "DVD chapter");
    return format;
}

// rsndvdbin's private downstream events, sent by its source child, read by its demuxer and by
// dvdspu: "dvd-lang-codes" (the streams of the cell: audio-N-stream, subpicture-N-stream with
// the physical stream number of logical stream N) at every cell change, then
// "dvd-set-audio-track" (logical-id) and, when it changed, "dvd-set-subpicture-track"
// (physical-id, forced-only: subpictures off but for forced ones).
constexpr char DvdEventName[] = "application/x-gst-dvd";
// Marks the events this module makes, so that its own probe lets them pass.
constexpr char OwnField[] = "qm-choice";
// The module's own event: the title and chapter of the cell that follows it.
constexpr char LocationEventName[] = "application/x-qm-dvd-location";
// How early a picture may be and still count for the chapter after it, ms: a jump to a
// chapter lands on its first picture, within a frame.
constexpr qint64 ChapterTolerance = 40;
// How long a jump may take to show its first picture before the next one goes ahead.
constexpr auto PictureWait = std::chrono::seconds(2);
// Half a picture's time at 30 per second, in ns.
constexpr gint64 HalfFrame = GST_SECOND / 60;
// How often a wait for the graph looks whether the navigator closes.
constexpr auto WaitSlice = std::chrono::milliseconds(50);
// How long a button command waits in a menu just jumped to for its buttons.
constexpr auto ButtonWait = std::chrono::seconds(2);

GstPadTemplate* AudioTemplate()
{
    static GstStaticPadTemplate audio = GST_STATIC_PAD_TEMPLATE(
        "audio", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-raw(ANY)"));
    return gst_static_pad_template_get(&audio);
}

GstEvent* AudioEvent(int stream)
{
    // The demuxer looks the audio stream up by physical-id as if it were the logical number.
    return gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM,
        gst_structure_new(DvdEventName, "event", G_TYPE_STRING, "dvd-set-audio-track", "logical-id",
            G_TYPE_INT, stream, "physical-id", G_TYPE_INT, stream, OwnField, G_TYPE_BOOLEAN, TRUE,
            nullptr));
}

GstEvent* SubpictureEvent(GstEventType type, int physical, bool hidden)
{
    return gst_event_new_custom(type,
        gst_structure_new(DvdEventName, "event", G_TYPE_STRING, "dvd-set-subpicture-track",
            "logical-id", G_TYPE_INT, physical, "physical-id", G_TYPE_INT, physical, "forced-only",
            G_TYPE_BOOLEAN, hidden, OwnField, G_TYPE_BOOLEAN, TRUE, nullptr));
}

bool LinkTo(GstPad* pad, GstElement* element, const char* sinkName)
{
    TQmGstPtr<GstPad> sink(gst_element_get_static_pad(element, sinkName));
    return sink && gst_pad_link(pad, sink.get()) == GST_PAD_LINK_OK;
}

} // namespace

TQmRsnDvd::TQmRsnDvd(const QString& device, const TQmDVDVolume& volume)
    : FTitles(volume.Titles)
{
    gst_segment_init(&FSegment, GST_FORMAT_TIME);
    TitleFormat();
    ChapterFormat();
    auto navigator = TakeRef(gst_element_factory_make("rsndvdbin", nullptr));
    auto overlay = TakeRef(gst_element_factory_make("dvdspu", nullptr));
    if (!navigator || !overlay) {
        qCWarning(lcEngine) << "The DVD elements rsndvdbin and dvdspu are not both installed";
        return;
    }
    FNavigator = std::move(navigator);
    FOverlay = std::move(overlay);
    g_object_set(FNavigator.get(), "device", QFile::encodeName(device).constData(), nullptr);
    FBin = TakeRef(gst_bin_new(nullptr));
    gst_bin_add_many(GST_BIN(FBin.get()), FNavigator.get(), FOverlay.get(), nullptr);

    TQmGstPtr<GstPad> picture(gst_element_get_static_pad(FOverlay.get(), "src"));
    FProbes.push_back({ AddRef(picture.get()),
        gst_pad_add_probe(picture.get(),
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                | GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_BUFFER),
            OnPictureData, this, nullptr) });
    gst_element_add_pad(FBin.get(), gst_ghost_pad_new("video", picture.get()));
    TQmGstPtr<GstPad> subpicture(gst_element_get_static_pad(FOverlay.get(), "subpicture"));
    FProbes.push_back({ AddRef(subpicture.get()),
        gst_pad_add_probe(subpicture.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, DropStaleHighlight,
            this, nullptr) });
    TQmGstPtr<GstPadTemplate> audioTemplate(AudioTemplate());
    GstPad* audio = gst_ghost_pad_new_no_target_from_template("audio", audioTemplate.get());
    gst_pad_add_probe(audio, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, DropSeek, nullptr, nullptr);
    gst_element_add_pad(FBin.get(), audio);

    g_signal_connect(FNavigator.get(), "element-added", G_CALLBACK(OnElementAdded), this);
    g_signal_connect(FNavigator.get(), "element-removed", G_CALLBACK(OnElementRemoved), this);
    g_signal_connect(FNavigator.get(), "pad-added", G_CALLBACK(OnPadAdded), this);
}

TQmRsnDvd::~TQmRsnDvd()
{
    // The pipeline is in NULL by now: no streaming thread reaches the probes, and rsndvdbin
    // has dropped its children with theirs.
    if (FNavigator)
        g_signal_handlers_disconnect_by_data(FNavigator.get(), this);
    // The bin may outlive this object in a graph that still holds it.
    for (const TProbe& probe : FProbes)
        gst_pad_remove_probe(probe.Pad.get(), probe.Id);
    if (FSourceProbe.Pad)
        gst_pad_remove_probe(FSourceProbe.Pad.get(), FSourceProbe.Id);
}

void TQmRsnDvd::OnElementAdded(GstBin*, GstElement* element, gpointer self)
{
    // The thread that starts the pipeline: rsndvdbin makes its children anew on every start.
    if (std::strcmp(G_OBJECT_TYPE_NAME(element), "resinDvdSrc") != 0)
        return;
    auto* dvd = static_cast<TQmRsnDvd*>(self);
    // Without fast start the disc's first-play program runs, as a player's should.
    g_object_set(element, "fast-start", FALSE, nullptr);
    TQmGstPtr<GstPad> output(gst_element_get_static_pad(element, "src"));
    const gulong probe = gst_pad_add_probe(output.get(),
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
            | GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_BUFFER),
        OnSourceData, dvd, nullptr);
    std::lock_guard guard(dvd->FLock);
    dvd->FSourceProbe = { std::move(output), probe };
    dvd->FSource = AddRef(element);
    dvd->FSubpicturePhysical.clear();
    dvd->FAudioCount = 0;
    dvd->FDiscAudio = -1;
    dvd->FDiscSubpicture = -1;
    dvd->FDiscHidden = false;
    dvd->FStill = false;
    dvd->FButtons = false;
    dvd->FAudio = dvd->FSubpicture = dvd->FHidden = -1;
    dvd->FAudioPending = dvd->FSubpicturePending = false;
}

void TQmRsnDvd::OnElementRemoved(GstBin*, GstElement* element, gpointer self)
{
    // The thread that stops the pipeline.
    auto* dvd = static_cast<TQmRsnDvd*>(self);
    std::lock_guard guard(dvd->FLock);
    if (dvd->FSource.get() != element)
        return;
    dvd->FSource.reset();
    // A source taken out may live on elsewhere; its data no longer concerns this navigator.
    if (dvd->FSourceProbe.Pad)
        gst_pad_remove_probe(dvd->FSourceProbe.Pad.get(), dvd->FSourceProbe.Id);
    dvd->FSourceProbe = {};
}

void TQmRsnDvd::OnPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    // Streaming thread: links the new stream inside the bin.
    auto* dvd = static_cast<TQmRsnDvd*>(self);
    const char* name = GST_PAD_NAME(pad);
    bool linked = false;
    if (std::strcmp(name, "video") == 0) {
        linked = LinkTo(pad, dvd->FOverlay.get(), "video");
    } else if (std::strcmp(name, "subpicture") == 0) {
        linked = LinkTo(pad, dvd->FOverlay.get(), "subpicture");
    } else if (std::strcmp(name, "audio") == 0) {
        TQmGstPtr<GstPad> audio(gst_element_get_static_pad(dvd->FBin.get(), "audio"));
        linked = gst_ghost_pad_set_target(GST_GHOST_PAD(audio.get()), pad);
    }
    if (!linked)
        qCWarning(lcEngine) << "The DVD stream" << name << "cannot be linked";
}

GstPadProbeReturn TQmRsnDvd::OnSourceData(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    // Streaming thread of the DVD source.
    auto* dvd = static_cast<TQmRsnDvd*>(self);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        dvd->InjectChoices(pad);
        return GST_PAD_PROBE_OK;
    }
    return dvd->SourceEvent(info);
}

GstPadProbeReturn TQmRsnDvd::SourceEvent(GstPadProbeInfo* info)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    gboolean still = FALSE;
    // A still ends when its own event says so, or with the flush of a jump out of it.
    if (gst_video_event_parse_still_frame(event, &still)
        || GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        std::lock_guard guard(FLock);
        FStill = still;
        // A jump forgets the buttons of the place it leaves.
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
            FButtons = false;
        return GST_PAD_PROBE_OK;
    }
    const GstEventType type = GST_EVENT_TYPE(event);
    const GstStructure* data = gst_event_get_structure(event);
    if ((type != GST_EVENT_CUSTOM_DOWNSTREAM && type != GST_EVENT_CUSTOM_DOWNSTREAM_OOB) || !data
        || !gst_structure_has_name(data, DvdEventName) || gst_structure_has_field(data, OwnField))
        return GST_PAD_PROBE_OK;
    const char* kind = gst_structure_get_string(data, "event");
    if (!kind)
        return GST_PAD_PROBE_OK;

    if (std::strcmp(kind, "dvd-lang-codes") == 0) {
        ReadStreams(data);
        return GST_PAD_PROBE_OK;
    }
    // The source says which button is highlighted once it has read the menu's buttons (its
    // first navigation packet has come due); pointer and button commands before that are lost.
    if (std::strcmp(kind, "dvd-spu-highlight") == 0) {
        {
            std::lock_guard guard(FLock);
            FButtons = true;
        }
        FButtonsKnown.notify_all();
        return GST_PAD_PROBE_OK;
    }

    std::lock_guard guard(FLock);

    GstStructure* changed = nullptr;
    if (std::strcmp(kind, "dvd-set-audio-track") == 0) {
        int stream = 0;
        if (!gst_structure_get_int(data, "logical-id", &stream))
            return GST_PAD_PROBE_OK;
        // The disc chose a stream of its own (its audio menu): that wins over the user's.
        if (FDiscAudio >= 0 && stream != FDiscAudio)
            FAudio = -1;
        FDiscAudio = stream;
        if (FAudio >= 0 && FAudio != stream) {
            changed = gst_structure_copy(data);
            gst_structure_set(changed, "logical-id", G_TYPE_INT, FAudio, "physical-id", G_TYPE_INT,
                FAudio, nullptr);
        }
    } else if (std::strcmp(kind, "dvd-set-subpicture-track") == 0) {
        int physical = 0;
        gboolean hidden = FALSE;
        if (!gst_structure_get_int(data, "physical-id", &physical)
            || !gst_structure_get_boolean(data, "forced-only", &hidden))
            return GST_PAD_PROBE_OK;
        if (FDiscSubpicture >= 0 && (physical != FDiscSubpicture || bool(hidden) != FDiscHidden))
            FSubpicture = FHidden = -1;
        FDiscSubpicture = physical;
        FDiscHidden = hidden;
        int wanted = 0;
        bool wantHidden = false;
        if (SubpictureChoice(wanted, wantHidden)
            && (wanted != physical || wantHidden != bool(hidden))) {
            changed = gst_structure_copy(data);
            gst_structure_set(changed, "physical-id", G_TYPE_INT, wanted, "forced-only",
                G_TYPE_BOOLEAN, wantHidden, nullptr);
        }
    }
    if (changed) {
        GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_custom(type, changed);
        gst_event_unref(event);
    }
    return GST_PAD_PROBE_OK;
}

bool TQmRsnDvd::SubpictureChoice(int& physical, bool& hidden) const
{
    if (FSubpicture < 0 && FHidden < 0)
        return false;
    physical = FSubpicture >= 0 ? FSubpicturePhysical[FSubpicture] : std::max(FDiscSubpicture, 0);
    hidden = FHidden >= 0 ? FHidden == 1 : FDiscHidden;
    return true;
}

void TQmRsnDvd::InjectChoices(GstPad* pad)
{
    // Streaming thread, between two buffers: the serialized audio event keeps its place in the
    // data; the subpicture event goes out of band, so dvdspu applies it at once. Sent without
    // the lock, which the probe takes when they pass.
    int audio = -1;
    int physical = 0;
    bool hidden = false;
    bool subpicture = false;
    bool mark = false;
    {
        std::lock_guard guard(FLock);
        if (FAudioPending && FAudio >= 0)
            audio = FAudio;
        if (FSubpicturePending)
            subpicture = SubpictureChoice(physical, hidden);
        FAudioPending = FSubpicturePending = false;
        mark = std::exchange(FMarkPending, false);
    }
    if (mark)
        MarkCell(pad);
    if (audio >= 0)
        gst_pad_push_event(pad, AudioEvent(audio));
    if (subpicture)
        gst_pad_push_event(pad, SubpictureEvent(GST_EVENT_CUSTOM_DOWNSTREAM_OOB, physical, hidden));
}

void TQmRsnDvd::ReadStreams(const GstStructure* data)
{
    std::lock_guard guard(FLock);
    FAudioCount = 0;
    while (gst_structure_has_field(
        data, QByteArray("audio-" + QByteArray::number(FAudioCount) + "-stream").constData()))
        ++FAudioCount;
    FSubpicturePhysical.clear();
    int physical = 0;
    while (gst_structure_get_int(data,
        QByteArray("subpicture-" + QByteArray::number(FSubpicturePhysical.size()) + "-stream")
            .constData(),
        &physical))
        FSubpicturePhysical.push_back(physical);
    // The demuxer has its streams for the new cell once this event has passed: the cell's
    // mark goes with its first block.
    FMarkPending = true;
    // A choice the new cell cannot play is dropped.
    if (FAudio >= FAudioCount)
        FAudio = -1;
    if (FSubpicture >= static_cast<int>(FSubpicturePhysical.size()))
        FSubpicture = -1;
}

void TQmRsnDvd::MarkCell(GstPad* pad)
{
    // Streaming thread of the source, at the first block of a cell, without the source's lock:
    // where the navigator is now is what the pictures after this mark show.
    int title = 0;
    int chapter = 0;
    if (Location(title, chapter))
        gst_pad_push_event(pad,
            gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM,
                gst_structure_new(LocationEventName, "title", G_TYPE_INT, title, "chapter",
                    G_TYPE_INT, chapter, nullptr)));
}

GstPadProbeReturn TQmRsnDvd::OnPictureData(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    // Streaming thread of the DVD video, leaving dvdspu: nothing queues between here and the
    // video sink, so the last picture here is the one on screen, and its stream time is its
    // time in the title after a flush. When the disc goes on seamlessly into another title,
    // the new title's mark comes ahead of the old title's last pictures (the decoder holds
    // pictures, not events), and its pictures count the time since the last flush: the mark
    // takes effect where the stream time jumps back or passes the old title's end, and that
    // picture is at the new title's chapter start.
    auto* dvd = static_cast<TQmRsnDvd*>(self);
    std::lock_guard guard(dvd->FLock);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const guint64 streamTime = GST_BUFFER_PTS_IS_VALID(buffer)
            ? gst_segment_to_stream_time(&dvd->FSegment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
            : GST_CLOCK_TIME_NONE;
        if (streamTime == GST_CLOCK_TIME_NONE)
            return GST_PAD_PROBE_OK;
        const auto time = static_cast<gint64>(streamTime);
        TMark& mark = dvd->FMark;
        const bool back = dvd->FLastTime >= 0 && time + HalfFrame < dvd->FLastTime;
        dvd->FLastTime = time;
        if (mark.Waiting && (mark.Boundary < 0 || back || time + HalfFrame >= mark.Boundary)) {
            dvd->FShownTitle = mark.Title;
            dvd->FShownChapter = mark.Chapter;
            if (mark.Start >= 0)
                dvd->FOffset = time - mark.Start;
            mark.Waiting = false;
        }
        if (std::exchange(dvd->FFlushed, false))
            dvd->FPictureShown.notify_all();
        dvd->FShown = time - dvd->FOffset;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEGMENT: {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format == GST_FORMAT_TIME) {
            gst_segment_copy_into(segment, &dvd->FSegment);
            dvd->FOffset = 0;
        }
        break;
    }
    case GST_EVENT_STREAM_START: // the navigator started over
    case GST_EVENT_FLUSH_STOP:
        dvd->FFlushed = true;
        dvd->FShown = dvd->FLastTime = -1;
        dvd->FOffset = 0;
        dvd->FShownTitle = -1;
        dvd->FMark.Waiting = false;
        break;
    case GST_EVENT_CUSTOM_DOWNSTREAM: {
        const GstStructure* data = gst_event_get_structure(event);
        if (!gst_structure_has_name(data, LocationEventName))
            break;
        int title = 0;
        int chapter = 0;
        gst_structure_get_int(data, "title", &title);
        gst_structure_get_int(data, "chapter", &chapter);
        dvd->Mark(title, chapter);
        return GST_PAD_PROBE_DROP;
    }
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstVideoInfo video;
        if (gst_video_info_from_caps(&video, caps)) {
            dvd->FVideo = { video.width, video.height, video.par_n, video.par_d,
                video.fps_d > 0 ? static_cast<int>(std::lround(double(video.fps_n) / video.fps_d))
                                : 0 };
        }
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

void TQmRsnDvd::Mark(int title, int chapter)
{
    // Under FLock.
    if (FFlushed || title == FShownTitle) {
        FShownTitle = title;
        FShownChapter = chapter;
        FMark.Waiting = false;
        return;
    }
    const auto titles = FTitles.size();
    const auto known = [titles](int t) { return t >= 1 && t <= titles; };
    FMark = { title, chapter, -1, -1, true };
    if (known(title) && chapter >= 1 && chapter <= FTitles[title - 1].ChapterStarts.size())
        FMark.Start = FTitles[title - 1].ChapterStarts[chapter - 1] * GST_MSECOND;
    if (known(FShownTitle))
        FMark.Boundary = FTitles[FShownTitle - 1].Length * GST_MSECOND + FOffset;
}

TQmGstPtr<GstElement> TQmRsnDvd::Source() const
{
    std::lock_guard guard(FLock);
    return AddRef(FSource.get());
}

TQmGstPtr<GstElement> TQmRsnDvd::Pipeline() const
{
    return TQmGstPtr<GstElement>(FBin ? GST_ELEMENT(gst_element_get_parent(FBin.get())) : nullptr);
}

bool TQmRsnDvd::Closing() const
{
    std::lock_guard guard(FLock);
    return FClosing;
}

bool TQmRsnDvd::Location(int& title, int& chapter) const
{
    TQmGstPtr<GstElement> source = Source();
    if (!source)
        return false;
    // The source cannot tell in a menu the first-play program went to, nor while it is
    // stalled: neither is a title.
    gint64 t = 0;
    gint64 c = 0;
    if (!gst_element_query_position(source.get(), TitleFormat(), &t) || t < 1
        || !gst_element_query_position(source.get(), ChapterFormat(), &c)) {
        title = chapter = 0;
        return true;
    }
    title = static_cast<int>(t);
    chapter = static_cast<int>(c);
    return true;
}

bool TQmRsnDvd::ShownLocation(int& title, int& chapter) const
{
    std::unique_lock guard(FLock);
    const int shownTitle = FShownTitle;
    const int shownChapter = FShownChapter;
    const gint64 shown = FShown;
    guard.unlock();
    if (shownTitle >= 0) {
        title = shownTitle;
        chapter = shownChapter;
    } else if (!Location(title, chapter)) {
        return false;
    }
    // Within a title the picture's time tells the chapter: the marks come only with a new
    // program chain, and the navigator's own count runs ahead.
    if (title >= 1 && title <= FTitles.size() && shown >= 0) {
        const QList<qint64>& starts = FTitles[title - 1].ChapterStarts;
        const qint64 milliseconds = shown / GST_MSECOND + ChapterTolerance;
        chapter = static_cast<int>(std::count_if(starts.begin(), starts.end(),
            [milliseconds](qint64 start) { return start <= milliseconds; }));
        chapter = std::max(chapter, 1);
    }
    return true;
}

bool TQmRsnDvd::Angles(int& current, int& count) const
{
    TQmGstPtr<GstElement> source = Source();
    TQmQueryPtr query(gst_navigation_query_new_angles());
    guint cur = 0;
    guint n = 0;
    if (!source || !gst_element_query(source.get(), query.get())
        || !gst_navigation_query_parse_angles(query.get(), &cur, &n))
        return false;
    current = static_cast<int>(cur);
    count = static_cast<int>(n);
    return true;
}

bool TQmRsnDvd::TitlePosition(gint64& position) const
{
    std::lock_guard guard(FLock);
    if (FShown < 0)
        return false;
    position = FShown;
    return true;
}

bool TQmRsnDvd::VideoFormat(int& width, int& height, int& aspectX, int& aspectY, int& rate) const
{
    std::lock_guard guard(FLock);
    if (FVideo.Width <= 0 || FVideo.Height <= 0)
        return false;
    width = FVideo.Width;
    height = FVideo.Height;
    aspectX = FVideo.AspectX;
    aspectY = FVideo.AspectY;
    rate = FVideo.Rate;
    return true;
}

int TQmRsnDvd::AudioStream() const
{
    std::lock_guard guard(FLock);
    return FAudio >= 0 ? FAudio : std::max(FDiscAudio, 0);
}

int TQmRsnDvd::SubpictureStream() const
{
    std::lock_guard guard(FLock);
    if (FSubpicture >= 0)
        return FSubpicture;
    const auto found
        = std::find(FSubpicturePhysical.begin(), FSubpicturePhysical.end(), FDiscSubpicture);
    return found == FSubpicturePhysical.end()
        ? 0
        : static_cast<int>(found - FSubpicturePhysical.begin());
}

bool TQmRsnDvd::SubpicturesHidden() const
{
    std::lock_guard guard(FLock);
    return FHidden >= 0 ? FHidden == 1 : FDiscHidden;
}

void TQmRsnDvd::SelectAudio(int stream)
{
    std::lock_guard guard(FLock);
    if (stream < 0 || stream >= FAudioCount)
        return;
    FAudio = stream;
    FAudioPending = true;
}

void TQmRsnDvd::SelectSubpicture(int stream)
{
    std::lock_guard guard(FLock);
    if (stream < 0 || stream >= static_cast<int>(FSubpicturePhysical.size()))
        return;
    FSubpicture = stream;
    FSubpicturePending = true;
}

void TQmRsnDvd::ShowSubpictures(bool shown)
{
    std::lock_guard guard(FLock);
    FHidden = shown ? 0 : 1;
    FSubpicturePending = true;
}

bool TQmRsnDvd::WaitSettled(std::chrono::milliseconds limit)
{
    TQmGstPtr<GstElement> pipeline = Pipeline();
    if (!pipeline)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const GstStateChangeReturn result = gst_element_get_state(pipeline.get(), nullptr, nullptr,
            static_cast<GstClockTime>(std::chrono::nanoseconds(WaitSlice).count()));
        if (result != GST_STATE_CHANGE_ASYNC)
            return result != GST_STATE_CHANGE_FAILURE;
        if (Closing() || std::chrono::steady_clock::now() >= deadline)
            return true;
    }
}

void TQmRsnDvd::WaitForButtons()
{
    // Titles seldom have buttons, and the pointer moves over them all the time.
    int title = 0;
    int chapter = 0;
    if (Location(title, chapter) && title > 0)
        return;
    std::unique_lock guard(FLock);
    // A place without buttons keeps them unknown: the commands after the first do not wait.
    if (!FButtonsKnown.wait_for(guard, ButtonWait, [this] { return FButtons || FClosing; }))
        FButtons = true;
}

void TQmRsnDvd::Interrupt()
{
    TQmGstPtr<GstElement> source;
    {
        std::lock_guard guard(FLock);
        FClosing = true;
        source = AddRef(FSource.get());
    }
    FPictureShown.notify_all();
    FButtonsKnown.notify_all();
    // What a flush asks of the source first, without the locks a flush takes (a seek stuck in
    // the source holds them, and its pad flushes already): its unlock ends a still it waits in,
    // and a seek spinning in a still gives up, as does what it reads next.
    if (source && GST_IS_BASE_SRC(source.get())) {
        GstBaseSrcClass* base = GST_BASE_SRC_GET_CLASS(source.get());
        if (base->unlock)
            base->unlock(GST_BASE_SRC(source.get()));
    }
}

bool TQmRsnDvd::SendToSource(GstEvent* event)
{
    // Straight to the source, so it acts once; through the pipeline every sink would pass it
    // on, and the video path's scalers would move the pointer.
    TQmGstPtr<GstElement> source = Source();
    TQmGstPtr<GstPad> output(source ? gst_element_get_static_pad(source.get(), "src") : nullptr);
    TQmGstPtr<GstElement> pipeline = Pipeline();
    if (Closing() || !output || !pipeline) {
        gst_event_unref(event);
        return false;
    }
    // A jump flushes the graph: its sinks lose their state and preroll again, and the pipeline
    // then goes back to playing on a thread of its own. A flush in the middle of that state
    // change makes the sinks lose their state once more, but the busy pipeline takes no notice
    // and ends up playing with its sinks paused for good on the new place's first picture (no
    // picture follows, no highlight shows). Holding the pipeline's state lock, as a seek
    // through the pipeline does, keeps the jump out of any state change.
    GST_STATE_LOCK(pipeline.get());
    const bool sent = gst_pad_send_event(output.get(), event);
    GST_STATE_UNLOCK(pipeline.get());
    return sent;
}

bool TQmRsnDvd::SendCommand(GstNavigationCommand command)
{
    switch (command) {
    case GST_NAVIGATION_COMMAND_UP:
    case GST_NAVIGATION_COMMAND_DOWN:
    case GST_NAVIGATION_COMMAND_LEFT:
    case GST_NAVIGATION_COMMAND_RIGHT:
    case GST_NAVIGATION_COMMAND_ACTIVATE:
        WaitForButtons();
        break;
    default:
        break;
    }
    return SendToSource(gst_navigation_event_new_command(command));
}

bool TQmRsnDvd::MouseMove(int x, int y)
{
    WaitForButtons();
    return SendToSource(gst_navigation_event_new_mouse_move(x, y, GST_NAVIGATION_MODIFIER_NONE));
}

bool TQmRsnDvd::MouseRelease(int x, int y)
{
    // The source acts on the release of the first button only.
    WaitForButtons();
    return SendToSource(
        gst_navigation_event_new_mouse_button_release(1, x, y, GST_NAVIGATION_MODIFIER_NONE));
}

bool TQmRsnDvd::Seek(GstFormat format, gint64 value)
{
    // Through the pipeline, which restarts the running time of every sink with a flushing
    // seek; seeking the source alone leaves the sinks waiting for times the new stream does
    // not reach. The audio path drops its copy (DropSeek), so the source jumps once.
    TQmGstPtr<GstElement> pipeline = Pipeline();
    return pipeline && !Closing()
        && gst_element_seek(pipeline.get(), 1.0, format, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
            value, GST_SEEK_TYPE_NONE, -1);
}

GstPadProbeReturn TQmRsnDvd::DropStaleHighlight(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    // The thread that pushes the highlight (a streaming thread, or one that sent the source a
    // navigation event). The source makes its highlights in order, but pushes them after
    // letting go of its lock: one it made before the pointer moved may reach dvdspu after the
    // one the move made, and would highlight a button the disc has not selected. Events are
    // numbered as they are made, so the older one is dropped.
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstStructure* data = gst_event_get_structure(event);
    const char* kind = data && gst_structure_has_name(data, DvdEventName)
        ? gst_structure_get_string(data, "event")
        : nullptr;
    if (!kind
        || (std::strcmp(kind, "dvd-spu-highlight") != 0
            && std::strcmp(kind, "dvd-spu-reset-highlight") != 0))
        return GST_PAD_PROBE_OK;
    auto* dvd = static_cast<TQmRsnDvd*>(self);
    const guint32 number = gst_event_get_seqnum(event);
    std::lock_guard guard(dvd->FLock);
    if (dvd->FHighlight != 0 && gst_util_seqnum_compare(number, dvd->FHighlight) < 0)
        return GST_PAD_PROBE_DROP;
    dvd->FHighlight = number;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn TQmRsnDvd::DropSeek(GstPad*, GstPadProbeInfo* info, gpointer)
{
    // Streaming or seeking thread: a second flushing jump would drop what the first one sent
    // (the new title's subpicture colours, which the source sends only once).
    return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEEK ? GST_PAD_PROBE_DROP
                                                                            : GST_PAD_PROBE_OK;
}

bool TQmRsnDvd::InTitle(int title) const
{
    int current = 0;
    int chapter = 0;
    std::unique_lock guard(FLock);
    const bool still = FStill;
    guard.unlock();
    return !still && Location(current, chapter) && current == title;
}

bool TQmRsnDvd::LeaveStill()
{
    // libdvdnav's title and chapter jumps leave its still flag set, and the source then spins
    // or waits for ever; a menu call clears it, and the jump right after it works.
    int current = 0;
    int chapter = 0;
    std::unique_lock guard(FLock);
    const bool still = FStill;
    guard.unlock();
    if (!still && Location(current, chapter) && current > 0)
        return true;
    return SendCommand(GST_NAVIGATION_COMMAND_DVD_TITLE_MENU);
}

bool TQmRsnDvd::SeekTitle(int title) { return LeaveStill() && Seek(TitleFormat(), title); }

bool TQmRsnDvd::EnterTitle(int title)
{
    if (InTitle(title))
        return true;
    if (!SeekTitle(title))
        return false;
    // The next flush would drop what the title sent ahead of its pictures, its subpicture
    // colours among them, which the source does not send again: the first picture goes first.
    std::unique_lock guard(FLock);
    FPictureShown.wait_for(guard, PictureWait, [this] { return !FFlushed || FClosing; });
    return true;
}

bool TQmRsnDvd::SeekChapter(int title, int chapter)
{
    return EnterTitle(title) && Seek(ChapterFormat(), chapter);
}

bool TQmRsnDvd::SeekTime(int title, gint64 position)
{
    return EnterTitle(title) && Seek(GST_FORMAT_TIME, position);
}
