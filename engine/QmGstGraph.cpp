#include "engine/QmGstGraph.h"

#include "engine/QmAudioSlaving.h"
#include "engine/QmEngineLog.h"
#include "engine/QmGstPads.h"
#include "engine/QmVideoWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gst/audio/streamvolume.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// How long a file may take to show its first frame before rendering counts as failed.
constexpr auto PrerollTimeout = std::chrono::seconds(20);
constexpr GstClockTime PollInterval = 20 * GST_MSECOND;
// How long no streaming thread may run during a first preroll before the file counts as damaged.
constexpr auto StoppedTimeout = std::chrono::milliseconds(500);
// How long a local file may take to answer a first look before it counts as unreadable.
constexpr auto ProbeTimeout = std::chrono::seconds(5);
// Pixels a window may differ from the picture's size and still show it unscaled.
constexpr int NearlyTheSame = 8;

// Graphs inside Preroll, on the GUI thread that every graph lives on.
int PrerollingGraphs = 0;

QString UriOf(const QString& fileName)
{
    if (fileName.contains(QLatin1String("://")) && gst_uri_is_valid(fileName.toUtf8().constData()))
        return fileName;
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

TQmRenderFault ExamineFile(const QByteArray& path)
{
    struct stat info { };
    if (::stat(path.constData(), &info) != 0) {
        if (errno == EACCES)
            return rfNoPermission;
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? rfNotFound : rfNotReadable;
    }
    // A pipe's reader waits for a writer, a device may never end: only plain files are media.
    if (!S_ISREG(info.st_mode))
        return rfNotMedia;
    if (info.st_size == 0)
        return rfEmpty;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? rfNoPermission : rfNotReadable;
    ::close(fd);
    return rfNone;
}

// Whether some element's streaming thread is running (or blocked handing data on). A paused
// thread waits for a seek or a restart that a preroll never brings.
bool StreamingRuns(GstBin* pipeline)
{
    return AnyPadInBin(pipeline, false, [](GstPad* pad) {
        GST_OBJECT_LOCK(pad);
        GstTask* task = GST_PAD_TASK(pad);
        const bool runs = task && gst_task_get_state(task) == GST_TASK_STARTED;
        GST_OBJECT_UNLOCK(pad);
        return runs;
    });
}

// A picture size as one value, the width in the high half.
quint64 PackedSize(int width, int height)
{
    return (static_cast<quint64>(width) << 32) | static_cast<quint64>(height);
}

// stat() and open() of a file on a network mount that has gone away may block for ever: the
// look is taken on a thread of its own, which is left behind when the file does not answer.
TQmRenderFault ProbeLocalFile(const QString& path)
{
    struct TProbe {
        std::mutex Lock;
        std::condition_variable Done;
        std::optional<TQmRenderFault> Result;
    };
    auto probe = std::make_shared<TProbe>();
    std::thread([probe, name = QFile::encodeName(path)] {
        const TQmRenderFault fault = ExamineFile(name);
        std::lock_guard guard(probe->Lock);
        probe->Result = fault;
        probe->Done.notify_all();
    }).detach();
    std::unique_lock guard(probe->Lock);
    if (!probe->Done.wait_for(guard, ProbeTimeout, [&] { return probe->Result.has_value(); }))
        return rfNotReadable;
    return *probe->Result;
}

TQmRenderFault FaultOf(const GError* error)
{
    if (!error)
        return rfDamaged;
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return rfNotFound;
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return rfNoPermission;
        default:
            return rfNotReadable;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            return rfNotMedia;
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            return rfNoDecoder;
        default:
            return rfDamaged;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return rfNoDecoder;
    return rfDamaged;
}

bool IsMissingDecoderError(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    TQmErrorPtr owned(error);
    return FaultOf(error) == rfNoDecoder;
}

// A missing-plugin message about a decoder of pictures.
bool IsVideoDecoderMessage(GstMessage* message)
{
    const GstStructure* structure = gst_message_get_structure(message);
    GstCaps* caps = nullptr;
    if (g_strcmp0(gst_structure_get_string(structure, "type"), "decoder") != 0
        || !gst_structure_get(structure, "detail", GST_TYPE_CAPS, &caps, nullptr))
        return false;
    TQmCapsPtr owned(caps);
    if (gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return false;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/");
}

// A volume in hundredths of a decibel (-10000 for silence, 0 for full) as a linear factor.
double LinearVolume(int volume) { return volume <= -10000 ? 0.0 : std::pow(10.0, volume / 2000.0); }

} // namespace

TQmGstGraph::TQmGstGraph()
    : FPipeline(TakeRef(gst_pipeline_new(nullptr)))
    , FBus(gst_element_get_bus(FPipeline.get()))
    , FBuilder(std::make_unique<TQmGstBuilder>(GST_BIN(FPipeline.get())))
{
    gst_bus_set_sync_handler(FBus.get(), SyncHandler, this, nullptr);
    // The system clock paces every graph and the audio sinks keep to it: a sound device's clock
    // stands still while a disc's jump or still leaves the audio without data, and PulseAudio's
    // can read wildly once after a seek, and the pictures would wait on it.
    TQmGstPtr<GstClock> clock(gst_system_clock_obtain());
    gst_pipeline_use_clock(GST_PIPELINE(FPipeline.get()), clock.get());
    g_signal_connect(FPipeline.get(), "deep-element-added",
        G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element) { KeepAudioSinksInStep(element); }),
        nullptr);
    // The bus's descriptor is readable while messages wait: they are taken on the GUI thread.
    GPollFD fd;
    gst_bus_get_pollfd(FBus.get(), &fd);
    FBusNotifier = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
    QObject::connect(FBusNotifier.get(), &QSocketNotifier::activated, [this] {
        if (!FPrerolling)
            DrainBus();
        else if (FPrerollWoken)
            *FPrerollWoken = true;
    });
}

TQmGstGraph::~TQmGstGraph()
{
    // Every streaming thread ends here; then nothing refers to the builder or the window.
    EndSoundStart();
    gst_element_set_state(FPipeline.get(), GST_STATE_NULL);
    DropPictureProbes();
    FBusNotifier.reset();
    gst_bus_set_sync_handler(FBus.get(), nullptr, nullptr, nullptr);
    if (FVideoWindow)
        FVideoWindow->OnExpose = nullptr;
    FBuilder.reset();
    FPipeline.reset();
}

bool TQmGstGraph::Publish(const QString& path)
{
    FPublishedPath = path;
    return path.isEmpty() || WriteDescription();
}

bool TQmGstGraph::WriteDescription() const
{
    if (FPublishedPath.isEmpty())
        return false;
    TQmCharPtr dot(gst_debug_bin_to_dot_data(Bin(), GST_DEBUG_GRAPH_SHOW_ALL));
    QSaveFile file(FPublishedPath);
    if (!dot || !file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(dot.get());
    return file.commit();
}

bool TQmGstGraph::AddFilter(const TQmFilter& filter, const QString& name)
{
    GstElement* element = filter.Element();
    if (!element || GST_OBJECT_PARENT(element))
        return false;
    gst_object_set_name(GST_OBJECT(element), UniqueChildName(Bin(), name).toUtf8().constData());
    FBuilder->AddSpare(element);
    if (!gst_bin_add(Bin(), element)) {
        FBuilder->Forget(element);
        return false;
    }
    return true;
}

bool TQmGstGraph::AddRendererFilter(const TQmFilter& filter, const QString& name)
{
    GstElement* element = filter.Element();
    if (!element || GST_OBJECT_PARENT(element) || FRendered)
        return false;
    gst_object_set_name(GST_OBJECT(element), UniqueChildName(Bin(), name).toUtf8().constData());
    FBuilder->AddRendererFront(element);
    if (!gst_bin_add(Bin(), element)) {
        FBuilder->Forget(element);
        return false;
    }
    return true;
}

bool TQmGstGraph::RemoveFilter(const TQmFilter& filter)
{
    GstElement* element = filter.Element();
    if (!element || GST_OBJECT_PARENT(element) != GST_OBJECT(FPipeline.get()))
        return false;
    for (const TQmPin& pin : filter.EnumPins())
        Disconnect(pin);
    FBuilder->Forget(element);
    if (FPictureInput
        && gst_object_has_as_ancestor(GST_OBJECT(FPictureInput.get()), GST_OBJECT(element)))
        DropPictureProbes();
    gst_element_set_locked_state(element, TRUE);
    gst_element_set_state(element, GST_STATE_NULL);
    const bool removed = gst_bin_remove(Bin(), element);
    ForgetContexts();
    return removed;
}

void TQmGstGraph::ForgetContexts()
{
    // The pipeline hands the GL contexts it has seen to every element that asks; those of a
    // GL sink that has been shut down no longer work, and a new GL sink given one fails to
    // convert any frame. Without them, the next GL element makes its own.
    GST_OBJECT_LOCK(FPipeline.get());
    GList*& contexts = FPipeline->contexts;
    for (GList* item = contexts; item;) {
        GList* next = item->next;
        auto* context = static_cast<GstContext*>(item->data);
        if (g_str_has_prefix(gst_context_get_context_type(context), "gst.gl.")) {
            gst_context_unref(context);
            contexts = g_list_delete_link(contexts, item);
        }
        item = next;
    }
    GST_OBJECT_UNLOCK(FPipeline.get());
}

std::vector<TQmFilter> TQmGstGraph::EnumFilters() const
{
    std::vector<TQmFilter> filters;
    GST_OBJECT_LOCK(FPipeline.get());
    for (GList* item = Bin()->children; item; item = item->next)
        filters.emplace_back(GST_ELEMENT(item->data));
    GST_OBJECT_UNLOCK(FPipeline.get());
    return filters;
}

TQmFilter TQmGstGraph::FindFilterByName(const QString& name) const
{
    return TQmFilter(FindChild(Bin(), name).get());
}

bool TQmGstGraph::Disconnect(const TQmPin& pin)
{
    GstPad* pad = pin.Pad();
    if (!pad)
        return false;
    TQmGstPtr<GstPad> peer(gst_pad_get_peer(pad));
    if (!peer)
        return true;
    GstPad* source = GST_PAD_IS_SRC(pad) ? pad : peer.get();
    GstPad* sink = GST_PAD_IS_SRC(pad) ? peer.get() : pad;
    // A streaming thread may be waiting downstream (a paused sink holds on to the frame it
    // prerolled) with the stream locks of every pad on its way: a flush lets it go, so that
    // those elements can be stopped. The next preroll's flushing seek ends the flush.
    if (GST_STATE(FPipeline.get()) >= GST_STATE_PAUSED)
        gst_pad_send_event(sink, gst_event_new_flush_start());
    return gst_pad_unlink(source, sink);
}

void TQmGstGraph::Reset() { gst_element_set_state(FPipeline.get(), GST_STATE_NULL); }

bool TQmGstGraph::Connect(const TQmPin& output, const TQmPin& input)
{
    if (!output || !input || output.QueryDirection() != PINDIR_OUTPUT
        || input.QueryDirection() != PINDIR_INPUT
        || gst_pad_link(output.Pad(), input.Pad()) != GST_PAD_LINK_OK)
        return false;
    for (const TQmPin& pin : { input, output }) {
        if (TQmFilter filter = pin.Filter())
            FBuilder->Adopt(filter.Element());
    }
    const bool ok = Preroll(false);
    WriteDescription();
    return ok;
}

bool TQmGstGraph::Render(const TQmPin& output)
{
    if (!output || output.QueryDirection() != PINDIR_OUTPUT || output.ConnectedTo())
        return false;
    const bool ok = FBuilder->RenderPad(output.Pad()) && Preroll(false);
    WriteDescription();
    return ok;
}

void TQmGstGraph::BeginRenderFile(const QString& fileName, std::optional<int> soundVolume)
{
    FRenderError = {};
    // Armed before any streaming thread runs.
    if (soundVolume) {
        FSoundStartVolume = std::clamp(*soundVolume, -10000, 0);
        FSoundStartArmed = true;
    }
    FBegunFile = fileName;
    FBuildStage = bsNone;
    const QString uri = UriOf(fileName);
    // GStreamer opens a file inside the state change, on this thread, where nothing limits
    // how long it may take.
    if (const QUrl url(uri); url.isLocalFile()) {
        FRenderError.Fault = ProbeLocalFile(url.toLocalFile());
        if (FRenderError.Fault != rfNone) {
            qCWarning(lcEngine) << "Cannot render" << uri << "which cannot be read as a file";
            return;
        }
    }
    const QFileInfo info(fileName);
    const QString name = info.fileName().isEmpty() ? uri : info.fileName();
    BeginBuild([&] { return FBuilder->StartFile(uri, name); });
}

bool TQmGstGraph::RenderFile(const QString& fileName)
{
    if (FBegunFile != fileName)
        BeginRenderFile(fileName, std::nullopt);
    FBegunFile.reset();
    const QString uri = UriOf(fileName);
    const bool ok = FBuildStage != bsNone && FinishBuild(uri);
    if (ok) {
        qCInfo(lcEngine).noquote()
            << "Rendered" << uri << "with" << (FBuilder->Renderer(skVideo) ? "video" : "no video")
            << "and" << (FBuilder->Renderer(skAudio) ? "audio" : "no audio");
        // What is missing stays known: the streams the file plays without.
        FRenderError.Fault = rfNone;
    } else if (!FRenderError.Missing.empty()) {
        // A stream that no installed element decodes explains the rest.
        FRenderError.Fault = rfNoDecoder;
    } else if (FRenderError.Fault == rfNone) {
        FRenderError.Fault = rfNotMedia;
    }
    return ok;
}

TQmRenderError TQmGstGraph::GetRenderError() const { return FRenderError; }

void TQmGstGraph::NoteRenderError(GstMessage* message)
{
    if (gst_is_missing_plugin_message(message)) {
        TQmCharPtr description(gst_missing_plugin_message_get_description(message));
        TQmCharPtr detail(gst_missing_plugin_message_get_installer_detail(message));
        TQmMissingPlugin missing { QString::fromUtf8(description.get()),
            QString::fromUtf8(detail.get()), IsVideoDecoderMessage(message) };
        const bool known = std::any_of(FRenderError.Missing.begin(), FRenderError.Missing.end(),
            [&](const TQmMissingPlugin& plugin) {
                return plugin.Description == missing.Description
                    && plugin.InstallerDetail == missing.InstallerDetail;
            });
        if (!missing.Description.isEmpty() && !known)
            FRenderError.Missing.push_back(std::move(missing));
        return;
    }
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || FRenderError.Fault != rfNone)
        return;
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    TQmErrorPtr owned(error);
    FRenderError.Fault = FaultOf(error);
}

bool TQmGstGraph::RenderSource(const TQmFilter& source)
{
    GstElement* element = source.Element();
    if (!element || GST_OBJECT_PARENT(element) != GST_OBJECT(FPipeline.get()))
        return false;
    return Build(
        [&] {
            FBuilder->Adopt(element);
            bool rendered = false;
            for (const TQmPin& pin : source.EnumPins()) {
                if (pin.QueryDirection() == PINDIR_OUTPUT)
                    rendered = FBuilder->RenderPad(pin.Pad()) || rendered;
            }
            return rendered;
        },
        source.Name());
}

bool TQmGstGraph::Build(const std::function<bool()>& start, const QString& what)
{
    BeginBuild(start);
    return FBuildStage != bsNone && FinishBuild(what);
}

void TQmGstGraph::BeginBuild(const std::function<bool()>& start)
{
    if (FRendered)
        return;
    FRendered = true;
    // The video sink gets the window's id while it prerolls, so the window exists first.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        FVideoWindow = std::make_unique<TQmVideoWindow>();
        FVideoWindow->OnExpose = [this] { ExposeVideo(); };
        FWindowHandle = FVideoWindow->winId();
    }
    // From here the bus is the preroll's: what the graph says before FinishBuild waits for it
    // stays there for it. The notifier is off meanwhile, as its descriptor stays readable.
    FPrerolling = true;
    FBusNotifier->setEnabled(false);
    FBuildStage = bsBegun;
    if (!start())
        return;
    FBuildStage = bsStarted;
    if (gst_element_set_state(FPipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        while (TQmMessagePtr message { gst_bus_pop_filtered(
            FBus.get(), static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT)) }) {
            NoteRenderError(message.get());
            if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
                LogError(message.get());
        }
        FBuildStage = bsBegun;
    }
}

bool TQmGstGraph::FinishBuild(const QString& what)
{
    FBusNotifier->setEnabled(true);
    const bool ok = std::exchange(FBuildStage, bsNone) == bsStarted && Preroll(true);
    FPrerolling = false;
    // From here the caller says when the graph plays.
    if (EndSoundStart())
        FVolume = FSoundStartVolume;
    if (!ok) {
        qCWarning(lcEngine) << "Cannot render" << what;
        Reset();
    }
    int width = 0;
    int height = 0;
    // A renderer that draws no window of its own (the windowless one) gets none.
    if (!ok || !get_VideoWidth(width) || !get_VideoHeight(height) || !RendererOverlay()) {
        FWindowHandle = 0;
        FVideoWindow.reset();
    } else if (FVideoWindow) {
        FVideoWindow->resize(width, height);
    }
    WriteDescription();
    Notify();
    return ok;
}

TQmFilter TQmGstGraph::AddSourceFilter(const QString& fileName, const QString& name)
{
    GError* error = nullptr;
    TQmFilter source(gst_element_make_from_uri(
        GST_URI_SRC, UriOf(fileName).toUtf8().constData(), nullptr, &error));
    TQmErrorPtr owned(error);
    if (!source) {
        qCWarning(lcEngine) << "No source reads" << fileName << (error ? error->message : "");
        return {};
    }
    return AddFilter(source, name) ? source : TQmFilter();
}

bool TQmGstGraph::Preroll(bool start)
{
    GstElement* pipeline = FPipeline.get();
    if (!start) {
        // An edit left some streams stopped on the old links: a flushing seek where the graph
        // stands starts them all again and brings a new first frame.
        GstState state = GST_STATE_NULL;
        gst_element_get_state(pipeline, &state, nullptr, 0);
        if (state < GST_STATE_PAUSED)
            return true;
        gint64 position = 0;
        gst_element_query_position(pipeline, GST_FORMAT_TIME, &position);
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            std::max<gint64>(position, 0));
    }
    const auto hasRenderer
        = [this] { return FBuilder->Renderer(skVideo) || FBuilder->Renderer(skAudio); };
    const auto deadline = std::chrono::steady_clock::now() + PrerollTimeout;
    FPrerolling = true;
    ++PrerollingGraphs;
    const auto done = qScopeGuard([this] {
        --PrerollingGraphs;
        FPrerolling = false;
        Notify();
    });
    GstState current = GST_STATE_NULL;
    auto lastStreamed = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        if (TQmMessagePtr message = WaitForMessage()) {
            bool failed = GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR;
            // A first build's error is the render error; after an edit the graph was playing,
            // and what the bus says then is the graph's news as ever (an error or the end).
            if (start) {
                NoteRenderError(message.get());
                NoteTags(message.get());
                // A file of sound alone set playing once cued may end before the caller comes.
                if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS)
                    QueueEvent(EC_COMPLETE, 0, 0);
                if (failed || GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_WARNING)
                    LogError(message.get());
                // One stream of a demuxer that nothing decodes is left out: its decoder, which
                // would hold the preroll up for ever, goes, and the state change its error
                // ended starts again. When it was the demuxer's only stream, the demuxer fails
                // next, as nothing takes its data.
                if (TQmGstPtr<GstElement> decoder = failed && IsMissingDecoderError(message.get())
                        ? FBuilder->StreamDecoderOf(GST_MESSAGE_SRC(message.get()))
                        : nullptr) {
                    RemoveFilter(TQmFilter(decoder.get()));
                    failed = gst_element_set_state(pipeline, GST_STATE_PAUSED)
                        == GST_STATE_CHANGE_FAILURE;
                }
            } else {
                HandleMessage(message.get());
            }
            if (failed)
                return false;
        }
        const GstStateChangeReturn change = gst_element_get_state(pipeline, &current, nullptr, 0);
        if (change == GST_STATE_CHANGE_SUCCESS && current >= GST_STATE_PAUSED
            && FBuilder->IsComplete())
            return hasRenderer();
        // decodebin drops the errors of an element it is plugging when the element still
        // starts, so a demuxer that fails at once stops its thread without a word: with no
        // thread left to bring a first frame, the file is broken.
        const auto now = std::chrono::steady_clock::now();
        if (!start || change != GST_STATE_CHANGE_ASYNC || StreamingRuns(GST_BIN(pipeline))) {
            lastStreamed = now;
        } else if (now - lastStreamed >= StoppedTimeout) {
            qCWarning(lcEngine) << "The graph stopped streaming before its first frame";
            if (FRenderError.Fault == rfNone)
                FRenderError.Fault = rfDamaged;
            return false;
        }
    }
    // An element that never says it has announced all its streams: what prerolled plays.
    qCWarning(lcEngine) << "The graph took too long to preroll";
    const bool prerolled
        = gst_element_get_state(pipeline, &current, nullptr, 0) == GST_STATE_CHANGE_SUCCESS
        && current >= GST_STATE_PAUSED && hasRenderer();
    // A demuxer waiting for data the file does not hold (an index cut off) gives no error.
    if (!prerolled && start && FRenderError.Fault == rfNone)
        FRenderError.Fault = rfDamaged;
    return prerolled;
}

bool AnyGraphPrerolling() { return PrerollingGraphs > 0; }

TQmMessagePtr TQmGstGraph::WaitForMessage()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || FPrerollWoken)
        return TQmMessagePtr(gst_bus_timed_pop(FBus.get(), PollInterval));
    if (TQmMessagePtr message { gst_bus_pop(FBus.get()) })
        return message;
    // Until the bus's descriptor turns readable (the notifier above) or the interval is up. Not
    // a nested event loop: one would return at once after the application was told to quit.
    bool woken = false;
    QTimer interval;
    interval.setSingleShot(true);
    QObject::connect(&interval, &QTimer::timeout, [&woken] { woken = true; });
    interval.start(std::chrono::milliseconds(PollInterval / GST_MSECOND));
    FPrerollWoken = &woken;
    while (!woken)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    FPrerollWoken = nullptr;
    return TQmMessagePtr(gst_bus_pop(FBus.get()));
}

void TQmGstGraph::DrainBus()
{
    while (TQmMessagePtr message { gst_bus_pop(FBus.get()) })
        HandleMessage(message.get());
}

void TQmGstGraph::HandleMessage(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        QueueEvent(EC_COMPLETE, 0, 0);
        break;
    case GST_MESSAGE_ERROR:
        LogError(message);
        if (!FErrorReported) {
            FErrorReported = true;
            QueueEvent(EC_ERRORABORT, E_FAIL, 0);
        }
        break;
    case GST_MESSAGE_WARNING:
        LogError(message);
        break;
    case GST_MESSAGE_TAG:
        NoteTags(message);
        break;
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_STATE_CHANGED:
        // The pipeline says it is done before or after it takes its new state, whichever:
        // the later of the two finds it settled.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(FPipeline.get()))
            RefitPausedPicture();
        break;
    default:
        break;
    }
}

void TQmGstGraph::LogError(GstMessage* message) const
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, &error, &debug);
    else
        gst_message_parse_warning(message, &error, &debug);
    TQmErrorPtr ownedError(error);
    TQmCharPtr ownedDebug(debug);
    TQmCharPtr path(
        GST_MESSAGE_SRC(message) ? gst_object_get_path_string(GST_MESSAGE_SRC(message)) : nullptr);
    qCWarning(lcEngine).noquote() << GST_MESSAGE_TYPE_NAME(message) << (path ? path.get() : "")
                                  << (error ? error->message : "") << (debug ? debug : "");
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(Bin(), GST_DEBUG_GRAPH_SHOW_ALL, "qmplayer-error");
}

void TQmGstGraph::QueueEvent(int code, int param1, int param2)
{
    FEvents.push_back({ code, param1, param2 });
    Notify();
}

void TQmGstGraph::Notify()
{
    if (FNotifyFlags != 0 || !FNotifyWindow || FPrerolling)
        return;
    for (; FNotified < FEvents.size(); ++FNotified)
        QCoreApplication::postEvent(
            FNotifyWindow, new TQmGraphNotifyEvent(FNotifyMessage, FNotifyParam));
}

GstBusSyncReply TQmGstGraph::SyncHandler(GstBus*, GstMessage* message, gpointer data)
{
    // Streaming thread: hands the video window to the sink that asks for it, and starts a begun
    // file of sound alone once cued, unless something failed or was missing before.
    auto* graph = static_cast<TQmGstGraph*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        graph->FSoundStartArmed = false;
        return GST_BUS_PASS;
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(graph->FPipeline.get())
            && graph->FSoundStartArmed.exchange(false))
            graph->StartSoundAlone();
        return GST_BUS_PASS;
    case GST_MESSAGE_ELEMENT:
        if (gst_is_missing_plugin_message(message))
            graph->FSoundStartArmed = false;
        break;
    default:
        return GST_BUS_PASS;
    }
    if (!gst_is_video_overlay_prepare_window_handle_message(message))
        return GST_BUS_PASS;
    if (const guintptr window = graph->FWindowHandle.load()) {
        GstVideoOverlay* overlay = GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message));
        // Pointer events stay with the window's Qt side, which passes them to the drain.
        gst_video_overlay_handle_events(overlay, FALSE);
        gst_video_overlay_set_window_handle(overlay, window);
    }
    return GST_BUS_DROP;
}

void TQmGstGraph::StartSoundAlone()
{
    // A choice among audio streams is the caller's to make before any sound is heard.
    if (!FBuilder->IsComplete() || FBuilder->Renderer(skVideo)
        || FBuilder->Tracks().GetTracks(tkAudio).size() > 1)
        return;
    const TQmGstPtr<GstElement> volume = VolumeControl();
    if (!volume)
        return;
    // The lock is the state change's: a streaming thread that waited for it would wait for the
    // thread that holds the state lock, which may be waiting for this streaming thread.
    if (FSoundStart->Ended)
        return;
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(volume.get()), GST_STREAM_VOLUME_FORMAT_LINEAR,
        LinearVolume(FSoundStartVolume));
    // Not on this thread: a state change waits for the streaming threads.
    using TShared = std::shared_ptr<TSoundStart>;
    gst_element_call_async(
        FPipeline.get(),
        [](GstElement* pipeline, gpointer data) {
            TSoundStart& start = **static_cast<TShared*>(data);
            std::lock_guard guard(start.Lock);
            if (!start.Ended)
                start.Started = gst_element_set_state(pipeline, GST_STATE_PLAYING)
                    != GST_STATE_CHANGE_FAILURE;
        },
        new TShared(FSoundStart), [](gpointer data) { delete static_cast<TShared*>(data); });
}

bool TQmGstGraph::EndSoundStart()
{
    FSoundStartArmed = false;
    std::lock_guard guard(FSoundStart->Lock);
    FSoundStart->Ended = true;
    return FSoundStart->Started;
}

bool TQmGstGraph::Run()
{
    FErrorReported = false;
    const bool ok
        = gst_element_set_state(FPipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    AutoShow();
    return ok;
}

bool TQmGstGraph::Pause()
{
    FErrorReported = false;
    const bool ok
        = gst_element_set_state(FPipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
    AutoShow();
    return ok;
}

bool TQmGstGraph::Stop() { return Pause(); }

bool TQmGstGraph::IsFormatSupported(TQmTimeFormat format) const
{
    int numerator = 0;
    int denominator = 0;
    return format == TIME_FORMAT_MEDIA_TIME || FrameRate(numerator, denominator);
}

bool TQmGstGraph::IsUsingTimeFormat(TQmTimeFormat format) const { return FTimeFormat == format; }

bool TQmGstGraph::SetTimeFormat(TQmTimeFormat format)
{
    if (!IsFormatSupported(format))
        return false;
    FTimeFormat = format;
    return true;
}

bool TQmGstGraph::ConvertTimeFormat(
    qint64& target, TQmTimeFormat targetFormat, qint64 source, TQmTimeFormat sourceFormat) const
{
    guint64 ns = 0;
    return ToNanoseconds(source, sourceFormat, ns) && FromNanoseconds(ns, targetFormat, target);
}

bool TQmGstGraph::GetDuration(qint64& duration) const
{
    gint64 ns = 0;
    return gst_element_query_duration(FPipeline.get(), GST_FORMAT_TIME, &ns) && ns >= 0
        && FromNanoseconds(static_cast<guint64>(ns), FTimeFormat, duration);
}

bool TQmGstGraph::GetCurrentPosition(qint64& position) const
{
    // While a seek is under way the sinks still report where they were.
    if (FSeekPending
        && gst_element_get_state(FPipeline.get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC)
        return FromNanoseconds(FSeekTarget, FTimeFormat, position);
    FSeekPending = false;
    gint64 ns = 0;
    if (gst_element_query_position(FPipeline.get(), GST_FORMAT_TIME, &ns) && ns >= 0) {
        if (FEndFrameTime && static_cast<guint64>(ns) >= *FEndFrameTime)
            return FromNanoseconds(FSeekTarget, FTimeFormat, position);
        return FromNanoseconds(static_cast<guint64>(ns), FTimeFormat, position);
    }
    return FSeeked && FromNanoseconds(FSeekTarget, FTimeFormat, position);
}

bool TQmGstGraph::SetPositions(qint64 current)
{
    guint64 ns = 0;
    if (!ToNanoseconds(current, FTimeFormat, ns))
        return false;
    FErrorReported = false;
    if (!SeekTo(ns))
        return false;
    FSeeked = true;
    return true;
}

bool TQmGstGraph::SeekTo(guint64 ns)
{
    // No frame starts at the end: a seek there would leave a paused sink showing the frame of
    // the old position. The last frame lasts up to the end, and stands for it.
    gint64 duration = -1;
    std::optional<guint64> endFrame;
    if (ns > 0 && gst_element_query_duration(FPipeline.get(), GST_FORMAT_TIME, &duration)
        && duration > 0 && ns >= static_cast<guint64>(duration))
        endFrame = static_cast<guint64>(duration) - 1;
    if (!gst_element_seek_simple(FPipeline.get(), GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            endFrame.value_or(ns)))
        return false;
    FSeekTarget = ns;
    FEndFrameTime = endFrame;
    FSeekPending = true;
    return true;
}

bool TQmGstGraph::FrameRate(int& numerator, int& denominator) const
{
    TQmCapsPtr caps = VideoCaps();
    return caps
        && gst_structure_get_fraction(
            gst_caps_get_structure(caps.get(), 0), "framerate", &numerator, &denominator)
        && numerator > 0 && denominator > 0;
}

bool TQmGstGraph::ToNanoseconds(qint64 value, TQmTimeFormat format, guint64& ns) const
{
    const auto units = static_cast<guint64>(std::max<qint64>(value, 0));
    if (format == TIME_FORMAT_MEDIA_TIME) {
        ns = units * 100;
        return true;
    }
    int numerator = 0;
    int denominator = 0;
    if (!FrameRate(numerator, denominator))
        return false;
    // Rounded up, so that the time of frame n converts back to frame n.
    ns = gst_util_uint64_scale_ceil(
        units, static_cast<guint64>(denominator) * GST_SECOND, static_cast<guint64>(numerator));
    return true;
}

bool TQmGstGraph::FromNanoseconds(guint64 ns, TQmTimeFormat format, qint64& value) const
{
    if (format == TIME_FORMAT_MEDIA_TIME) {
        value = static_cast<qint64>(ns / 100);
        return true;
    }
    int numerator = 0;
    int denominator = 0;
    if (!FrameRate(numerator, denominator))
        return false;
    value = static_cast<qint64>(gst_util_uint64_scale(
        ns, static_cast<guint64>(numerator), static_cast<guint64>(denominator) * GST_SECOND));
    return true;
}

bool TQmGstGraph::SetNotifyWindow(QObject* window, QEvent::Type message, quintptr instanceData)
{
    FNotifyWindow = window;
    FNotifyMessage = message;
    FNotifyParam = instanceData;
    Notify();
    return true;
}

bool TQmGstGraph::SetNotifyFlags(int flags)
{
    if (flags != 0 && flags != AM_MEDIAEVENT_NONOTIFY)
        return false;
    FNotifyFlags = flags;
    Notify();
    return true;
}

bool TQmGstGraph::GetEvent(int& eventCode, int& param1, int& param2)
{
    // A notification that comes while the graph prerolls is posted again when it is done.
    if (FPrerolling) {
        if (FNotified > 0)
            --FNotified;
        return false;
    }
    if (FEvents.empty())
        return false;
    const TEvent event = FEvents.front();
    FEvents.pop_front();
    if (FNotified > 0)
        --FNotified;
    eventCode = event.Code;
    param1 = event.Param1;
    param2 = event.Param2;
    return true;
}

bool TQmGstGraph::put_Volume(int volume)
{
    TQmGstPtr<GstElement> control = VolumeControl();
    if (!control)
        return false;
    FVolume = std::clamp(volume, -10000, 0);
    gst_stream_volume_set_volume(
        GST_STREAM_VOLUME(control.get()), GST_STREAM_VOLUME_FORMAT_LINEAR, LinearVolume(FVolume));
    return true;
}

bool TQmGstGraph::get_Volume(int& volume) const
{
    if (!VolumeControl())
        return false;
    volume = FVolume;
    return true;
}

TQmGstPtr<GstElement> TQmGstGraph::VolumeControl() const
{
    TQmGstPtr<GstElement> renderer = FBuilder->Renderer(skAudio);
    if (!renderer)
        return nullptr;
    // Our renderer's own volume element; a user's sink that took the stream may have one.
    if (GST_IS_BIN(renderer.get())) {
        if (TQmGstPtr<GstElement> volume
            = FindChild(GST_BIN(renderer.get()), QStringLiteral("volume"));
            volume && GST_IS_STREAM_VOLUME(volume.get()))
            return volume;
    }
    return GST_IS_STREAM_VOLUME(renderer.get()) ? std::move(renderer) : nullptr;
}

TQmCapsPtr TQmGstGraph::VideoCaps() const
{
    TQmGstPtr<GstElement> renderer = FBuilder->Renderer(skVideo);
    if (!renderer)
        return nullptr;
    TQmGstPtr<GstPad> sink(gst_element_get_static_pad(renderer.get(), "sink"));
    return TQmCapsPtr(sink ? gst_pad_get_current_caps(sink.get()) : nullptr);
}

bool TQmGstGraph::get_VideoWidth(int& width) const
{
    TQmCapsPtr caps = VideoCaps();
    if (!caps)
        return false;
    const GstStructure* structure = gst_caps_get_structure(caps.get(), 0);
    int stored = 0;
    if (!gst_structure_get_int(structure, "width", &stored))
        return false;
    // Anamorphic video (a 720 × 576 picture of 16:9) is shown wider than it is stored.
    int parN = 1;
    int parD = 1;
    if (!gst_structure_get_fraction(structure, "pixel-aspect-ratio", &parN, &parD) || parN <= 0
        || parD <= 0)
        parN = parD = 1;
    width = static_cast<int>(
        gst_util_uint64_scale_int_round(static_cast<guint64>(stored), parN, parD));
    return true;
}

bool TQmGstGraph::get_VideoHeight(int& height) const
{
    TQmCapsPtr caps = VideoCaps();
    return caps && gst_structure_get_int(gst_caps_get_structure(caps.get(), 0), "height", &height);
}

TQmVideoWindow* TQmGstGraph::VideoWindow() const
{
    return FVideoWindow && FBuilder->Renderer(skVideo) ? FVideoWindow.get() : nullptr;
}

void TQmGstGraph::AutoShow()
{
    if (TQmVideoWindow* window = VideoWindow())
        window->setVisible(true);
}

GstPadProbeReturn TQmGstGraph::PreferPictureSize(GstPad*, GstPadProbeInfo* info, gpointer wanted)
{
    // Streaming thread: the scaler asks the sink what it takes; the size we want comes first.
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    const quint64 size = static_cast<std::atomic<quint64>*>(wanted)->load();
    GstCaps* result = nullptr;
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_PULL) || !size
        || GST_QUERY_TYPE(query) != GST_QUERY_CAPS)
        return GST_PAD_PROBE_OK;
    gst_query_parse_caps_result(query, &result);
    if (!result || gst_caps_is_any(result))
        return GST_PAD_PROBE_OK;
    GstCaps* preferred = gst_caps_copy(result);
    for (guint i = 0; i < gst_caps_get_size(preferred); ++i)
        gst_structure_set(gst_caps_get_structure(preferred, i), "width", G_TYPE_INT,
            static_cast<int>(size >> 32), "height", G_TYPE_INT, static_cast<int>(size & 0xFFFFFFFF),
            nullptr);
    TQmCapsPtr merged(gst_caps_merge(preferred, gst_caps_ref(result)));
    gst_query_set_caps_result(query, merged.get());
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn TQmGstGraph::KeepPictureSize(GstPad* pad, GstPadProbeInfo* info, gpointer wanted)
{
    // GUI or streaming thread: the sink asks to renegotiate when it finds its window resized
    // (on an expose). The size is ours to choose, and already the one we want: the scaler would
    // only come back to the same caps, and the sink would make a new pool of images for them.
    const quint64 size = static_cast<std::atomic<quint64>*>(wanted)->load();
    return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_RECONFIGURE && size
            && NegotiatedSize(pad) == size
        ? GST_PAD_PROBE_DROP
        : GST_PAD_PROBE_OK;
}

quint64 TQmGstGraph::NegotiatedSize(GstPad* input)
{
    TQmCapsPtr caps(gst_pad_get_current_caps(input));
    const GstStructure* format = caps ? gst_caps_get_structure(caps.get(), 0) : nullptr;
    int width = 0;
    int height = 0;
    if (!format || !gst_structure_get_int(format, "width", &width)
        || !gst_structure_get_int(format, "height", &height))
        return 0;
    return PackedSize(width, height);
}

void TQmGstGraph::FitPictureToWindow()
{
    TQmGstPtr<GstElement> renderer = FBuilder->Renderer(skVideo);
    TQmGstPtr<GstElement> sink = renderer && GST_IS_BIN(renderer.get())
        ? FindChild(GST_BIN(renderer.get()), QStringLiteral("videosink"))
        : nullptr;
    GstElementFactory* factory = sink ? gst_element_get_factory(sink.get()) : nullptr;
    if (!factory || !FVideoWindow || g_strcmp0(GST_OBJECT_NAME(factory), "ximagesink") != 0)
        return;
    TQmGstPtr<GstPad> input(gst_element_get_static_pad(sink.get(), "sink"));
    const QSize window = FVideoWindow->size() * FVideoWindow->devicePixelRatio();
    int width = 0;
    int height = 0;
    if (!input || window.width() < 2 || window.height() < 2 || !get_VideoWidth(width)
        || !get_VideoHeight(height))
        return;
    if (FPictureInput != input) {
        // The sink would take its window's size whenever the stream renegotiates; the probe
        // has it take the size we choose.
        DropPictureProbes();
        FPictureInput = AddRef(input.get());
        FPictureWanted = 0;
        FPictureProbes[0] = gst_pad_add_probe(input.get(),
            static_cast<GstPadProbeType>(
                GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PULL),
            PreferPictureSize, &FPictureWanted, nullptr);
        FPictureProbes[1] = gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
            KeepPictureSize, &FPictureWanted, nullptr);
    }
    // A window a few pixels off the picture's display size (a zoom of 100 % with the panel's
    // border) shows it unscaled, centred: scaling every frame by less than a percent costs a
    // full pass over it for nothing to see.
    const bool near = std::abs(window.width() - width) <= NearlyTheSame
        && std::abs(window.height() - height) <= NearlyTheSame;
    const QSize picture = near ? QSize(width, height) : window;
    const quint64 wanted = PackedSize(picture.width(), picture.height());
    // The sink may have that size already (the window came to the picture's size): renegotiating
    // the same size would still have the sink make a new pool of images, and both pools' images
    // would be held for a moment (16 MiB more at 1080p).
    if (FPictureWanted.exchange(wanted) == wanted || NegotiatedSize(input.get()) == wanted)
        return;
    // The scaler renegotiates with its next frame.
    gst_pad_push_event(input.get(), gst_event_new_reconfigure());
    FRefitDue = true;
    RefitPausedPicture();
}

void TQmGstGraph::DropPictureProbes()
{
    if (!FPictureInput)
        return;
    for (gulong& probe : FPictureProbes)
        gst_pad_remove_probe(FPictureInput.get(), std::exchange(probe, 0));
    FPictureInput.reset();
}

void TQmGstGraph::RefitPausedPicture()
{
    // While the graph prerolls or changes state, what it settles on is asked again when it is
    // done; playing, the next frame comes at the new size by itself.
    GstState state = GST_STATE_NULL;
    if (!FRefitDue || FPrerolling
        || gst_element_get_state(FPipeline.get(), &state, nullptr, 0) != GST_STATE_CHANGE_SUCCESS)
        return;
    FRefitDue = false;
    if (state != GST_STATE_PAUSED || !FRefitBySeek)
        return;
    TQmGstPtr<GstElement> renderer = FBuilder->Renderer(skVideo);
    TQmGstPtr<GstElement> sink = renderer && GST_IS_BIN(renderer.get())
        ? FindChild(GST_BIN(renderer.get()), QStringLiteral("videosink"))
        : nullptr;
    TQmGstPtr<GstPad> input(sink ? gst_element_get_static_pad(sink.get(), "sink") : nullptr);
    const quint64 negotiated = input ? NegotiatedSize(input.get()) : 0;
    if (!negotiated || negotiated == FPictureWanted)
        return;
    // After a seek to the end, the same seek again keeps the position there.
    if (FEndFrameTime) {
        SeekTo(FSeekTarget);
        return;
    }
    // An accurate seek to the time of the frame on show brings it once more. The graph's
    // position can lie a little before that frame (the audio's, or where the clock stopped),
    // and would bring the one before it.
    gint64 position = -1;
    GstSample* last = nullptr;
    g_object_get(sink.get(), "last-sample", &last, nullptr);
    TQmSamplePtr sample(last);
    GstBuffer* frame = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    const GstSegment* segment = sample ? gst_sample_get_segment(sample.get()) : nullptr;
    if (frame && segment && segment->format == GST_FORMAT_TIME && GST_BUFFER_PTS_IS_VALID(frame)) {
        const guint64 time
            = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(frame));
        if (GST_CLOCK_TIME_IS_VALID(time))
            position = static_cast<gint64>(time);
    }
    if ((position >= 0 || gst_element_query_position(FPipeline.get(), GST_FORMAT_TIME, &position))
        && position >= 0)
        SeekTo(static_cast<guint64>(position));
}

TQmGstPtr<GstElement> TQmGstGraph::RendererOverlay() const
{
    TQmGstPtr<GstElement> renderer = FBuilder->Renderer(skVideo);
    if (!renderer || GST_IS_VIDEO_OVERLAY(renderer.get()))
        return renderer;
    return TQmGstPtr<GstElement>(GST_IS_BIN(renderer.get())
            ? gst_bin_get_by_interface(GST_BIN(renderer.get()), GST_TYPE_VIDEO_OVERLAY)
            : nullptr);
}

void TQmGstGraph::ExposeVideo()
{
    // While another thread changes the graph's state (a disc starting over), an expose can
    // make the OpenGL sink draw its last frame after its overlay drawer is gone, which
    // crashes: the window is drawn again once the change is over.
    GRecMutex* stateLock = GST_STATE_GET_LOCK(FPipeline.get());
    if (!g_rec_mutex_trylock(stateLock)) {
        QTimer::singleShot(std::chrono::milliseconds(PollInterval / GST_MSECOND),
            FVideoWindow.get(), [this] { ExposeVideo(); });
        return;
    }
    // The size first: the sink's expose finds its window resized and asks to renegotiate,
    // which the size already chosen may make needless.
    FitPictureToWindow();
    if (TQmGstPtr<GstElement> overlay = RendererOverlay())
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay.get()));
    g_rec_mutex_unlock(stateLock);
}

bool TQmGstGraph::put_Owner(WId owner)
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        window->SetOwner(owner);
    return window;
}

bool TQmGstGraph::get_Owner(WId& owner) const
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        owner = window->Owner();
    return window;
}

bool TQmGstGraph::put_MessageDrain(WId drain)
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        window->MessageDrain = drain;
    return window;
}

bool TQmGstGraph::get_MessageDrain(WId& drain) const
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        drain = window->MessageDrain;
    return window;
}

bool TQmGstGraph::put_WindowStyle(int style)
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        window->WindowStyle = style;
    return window;
}

bool TQmGstGraph::get_WindowStyle(int& style) const
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        style = window->WindowStyle;
    return window;
}

bool TQmGstGraph::put_Visible(bool visible)
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        window->setVisible(visible);
    return window;
}

bool TQmGstGraph::get_Visible(bool& visible) const
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        visible = window->isVisible();
    return window;
}

bool TQmGstGraph::SetWindowPosition(int left, int top, int width, int height)
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        window->setGeometry(left, top, width, height);
    return window;
}

bool TQmGstGraph::GetWindowPosition(int& left, int& top, int& width, int& height) const
{
    TQmVideoWindow* window = VideoWindow();
    if (window) {
        const QRect geometry = window->geometry();
        left = geometry.left();
        top = geometry.top();
        width = geometry.width();
        height = geometry.height();
    }
    return window;
}

bool TQmGstGraph::HideCursor(bool hide)
{
    TQmVideoWindow* window = VideoWindow();
    if (window) {
        if (hide)
            window->setCursor(Qt::BlankCursor);
        else
            window->unsetCursor();
    }
    return window;
}

bool TQmGstGraph::IsCursorHidden(bool& hidden) const
{
    TQmVideoWindow* window = VideoWindow();
    if (window)
        hidden = window->cursor().shape() == Qt::BlankCursor;
    return window;
}
