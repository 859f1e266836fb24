/*
 * Picks the run's video sink on a background thread and hands it over through a future.
 * StartVideoOutputChoice settles the forced name and launches the thread under a once-flag; the
 * thread lets ChooseVideoOutput question the probe, then checks that the chosen sink is installed
 * before it answers. CurrentVideoOutput waits for that answer and stores what it took, so an
 * answer that comes later changes nothing. The two sides meet in one process-wide TChoice.
 */
#include "engine/QmVideoOutput.h"

#include "engine/QmEngineLog.h"
#include "engine/QmFilterGraph.h"
#include "engine/QmGstPtr.h"

#include <gst/gl/gl.h>
#include <gst/gl/gstglfuncs.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <xcb/xcb.h>

namespace {

// Read in both directions: ChooseVideoOutput turns a name into an output, VideoOutputName turns it
// back. An output without a row could neither be forced nor named.
struct TNamedOutput {
    const char* Name;
    TQmVideoOutput Output;
};

constexpr TNamedOutput OutputNames[] = {
    { "glimagesink", voOpenGL },
    { "xvimagesink", voXVideo },
    { "ximagesink", voXImage },
};

bool HasFactory(const char* name)
{
    // The lookup returns a reference of our own, which the pointer gives back.
    TQmGstPtr<GstElementFactory> factory(gst_element_factory_find(name));
    return factory != nullptr;
}

class TQmDisplayProbe final : public IQmDisplayProbe {
public:
    bool HasDirectRendering() override
    {
        // A question to the X server alone: loading an OpenGL driver to ask it takes the
        // better part of a second when the driver is llvmpipe.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        bool direct = false;
        // xcb_connect returns a connection object even when it fails, so the error is asked for
        // here and the disconnect below runs in both cases.
        if (!xcb_connection_has_error(connection)) {
            for (const char* extension : { "DRI3", "DRI2", "NV-GLX" }) {
                const xcb_query_extension_cookie_t cookie = xcb_query_extension(
                    connection, static_cast<uint16_t>(strlen(extension)), extension);
                // The reply is malloc'ed memory that the caller frees; it is null when the request
                // failed, which counts as the extension being absent.
                std::unique_ptr<xcb_query_extension_reply_t, decltype(&free)> reply(
                    xcb_query_extension_reply(connection, cookie, nullptr), &free);
                direct = direct || (reply && reply->present);
            }
        }
        xcb_disconnect(connection);
        return direct;
    }

    QString GLRenderer() override
    {
        TQmGstPtr<GstGLDisplay> display(gst_gl_display_new());
        TQmGstPtr<GstGLContext> context(display ? gst_gl_context_new(display.get()) : nullptr);
        GError* error = nullptr;
        if (!context || !gst_gl_context_create(context.get(), nullptr, &error)) {
            // Owns the error until the return, so its message is still there for the log line. The
            // error stays null when there was no context to create.
            TQmErrorPtr owned(error);
            qCInfo(lcEngine) << "No OpenGL context:" << (error ? error->message : "");
            return {};
        }
        // A local can be handed over by pointer because gst_gl_context_thread_add returns only
        // after the callback has run.
        QString renderer;
        // Runs on the context's own thread, where the context is current.
        gst_gl_context_thread_add(
            context.get(),
            [](GstGLContext* current, gpointer result) {
                const auto* text
                    = reinterpret_cast<const char*>(current->gl_vtable->GetString(GL_RENDERER));
                *static_cast<QString*>(result) = QString::fromUtf8(text ? text : "");
            },
            &renderer);
        gst_gl_context_destroy(context.get());
        return renderer;
    }

    bool HasXVideo() override
    {
        // The sink opens the display and its adaptors when it gets ready; it fails without
        // one that takes video.
        TQmGstPtr<GstElement> sink = TakeRef(gst_element_factory_make("xvimagesink", nullptr));
        if (!sink || gst_element_set_state(sink.get(), GST_STATE_READY) != GST_STATE_CHANGE_SUCCESS)
            return false;
        TQmGstPtr<GstPad> pad(gst_element_get_static_pad(sink.get(), "sink"));
        TQmCapsPtr caps(pad ? gst_pad_query_caps(pad.get(), nullptr) : nullptr);
        // Empty caps mean that the opened sink takes no format at all.
        const bool usable = caps && !gst_caps_is_empty(caps.get());
        // An element must be back in the NULL state before its last reference goes.
        gst_element_set_state(sink.get(), GST_STATE_NULL);
        return usable;
    }
};

// How long the renderer waits for the choice; a display whose OpenGL driver hangs the probe
// gets X11 images, which need nothing of it.
constexpr auto ChoiceLimit = std::chrono::seconds(2);

struct TChoice {
    // Guards the writing of Answer. CurrentVideoOutput passes the same flag before it reads
    // Answer, so that field needs no lock.
    std::once_flag Started;
    // Answered by the deciding thread, which may never end: it holds the promise alone.
    std::shared_future<TQmVideoOutput> Answer;
    // Guards Output and is held during the wait too: callers that come meanwhile queue here and
    // then find the stored result.
    std::mutex Lock;
    std::optional<TQmVideoOutput> Output; // once taken, for the whole run
};

TChoice& Choice()
{
    static TChoice choice;
    return choice;
}

} // namespace

bool IsSoftwareRenderer(const QString& renderer)
{
    // Matches anywhere in the string and in any case: "LLVMpipe (256 bits)" is software. An empty
    // string matches nothing and gives false, so callers test for it themselves.
    for (const char* name : { "llvmpipe", "softpipe", "swrast", "software rasterizer" }) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString VideoOutputName(TQmVideoOutput output)
{
    for (const TNamedOutput& named : OutputNames) {
        if (named.Output == output)
            return QString::fromLatin1(named.Name);
    }
    return {};
}

TQmVideoOutput ChooseVideoOutput(const QString& forced, IQmDisplayProbe& probe)
{
    // A known name returns before the probe is asked anything; "XImageSink" gives voXImage.
    for (const TNamedOutput& named : OutputNames) {
        if (forced.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0)
            return named.Output;
    }
    if (!forced.isEmpty() && forced.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
        qCWarning(lcEngine) << "Unknown video sink" << forced << "- the display decides";
    // Each answer decides whether the next question is put. Without direct rendering GLRenderer is
    // never called; with it, a renderer such as "llvmpipe" still falls through to XVideo.
    if (probe.HasDirectRendering()) {
        const QString renderer = probe.GLRenderer();
        if (!renderer.isEmpty() && !IsSoftwareRenderer(renderer))
            return voOpenGL;
    }
    return probe.HasXVideo() ? voXVideo : voXImage;
}

std::unique_ptr<IQmDisplayProbe> CreateDisplayProbe()
{
    return std::make_unique<TQmDisplayProbe>();
}

void StartVideoOutputChoice(const QString& setting, std::unique_ptr<IQmDisplayProbe> probe)
{
    TChoice& choice = Choice();
    // Runs in the caller's thread, so capturing the parameters by reference is fine. A second
    // caller blocks until the first is through and then finds Answer set; its own setting and
    // probe are ignored.
    std::call_once(choice.Started, [&choice, &setting, &probe] {
        const QString variable = qEnvironmentVariable("QM_VIDEO_SINK");
        // The variable replaces the setting even when it forces nothing: with the setting
        // "ximagesink" and the variable "auto", the display decides.
        const QString forced = variable.isEmpty() ? setting : variable;
        std::promise<TQmVideoOutput> answer;
        // The future has to be taken before the promise moves into the thread.
        choice.Answer = answer.get_future().share();
        // Detached: a thread stuck in a driver must not hold up the program's exit.
        std::thread([forced, probe = std::move(probe), answer = std::move(answer)]() mutable {
            InitMediaFramework();
            if (!probe)
                probe = CreateDisplayProbe();
            TQmVideoOutput output = ChooseVideoOutput(forced, *probe);
            // Applies to forced sinks as well: one whose plugin is not installed is replaced by
            // X11 images, which are not checked in turn.
            if (!HasFactory(VideoOutputName(output).toLatin1().constData()))
                output = voXImage;
            answer.set_value(output);
        }).detach();
    });
}

TQmVideoOutput CurrentVideoOutput()
{
    // Does nothing if the choice is already under way; otherwise it gives Answer a state, without
    // which the wait below would be undefined.
    StartVideoOutputChoice(QString());
    TChoice& choice = Choice();
    std::lock_guard guard(choice.Lock);
    if (!choice.Output) {
        // The limit counts from this call, not from the thread's start: a choice begun 1.5 s
        // earlier has had 3.5 s when it is given up.
        if (choice.Answer.wait_for(ChoiceLimit) == std::future_status::ready) {
            choice.Output = choice.Answer.get();
        } else {
            qCWarning(lcEngine) << "The display did not answer which video output to use within"
                                << ChoiceLimit.count() << "s";
            choice.Output = voXImage;
        }
        qCInfo(lcEngine) << "Video output:" << VideoOutputName(*choice.Output);
    }
    return *choice.Output;
}
