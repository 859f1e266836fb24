/*
 * Plays a DVD-Video volume in a GStreamer graph, with one object answering as graph builder,
 * control and information interface. Rendering reads the volume, adds its source to the graph and
 * starts a command thread; the interfaces are handed out from then until Shutdown. Seeks, menus,
 * angles and buttons are queued through Post and run one by one on that thread, while stream
 * choices go straight to the source. After each command, and on every timer tick, Poll compares
 * the disc's place with the last one seen and queues events for the player. The flags both threads
 * use are atomic.
 */
#include "engine/QmDVDNavigator.h"

#include "engine/QmDVDVolume.h"
#include "engine/QmEngineLog.h"
#include "engine/QmGstGraph.h"
#include "engine/QmRsnDvd.h"

#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

// How long a blocking command may hold the GUI thread; it goes on by itself after that.
constexpr auto BlockLimit = std::chrono::milliseconds(500);
// Sets the pace of the time events too: one for each tick while the disc plays.
constexpr int TickInterval = 1000; // ms
// How long a restart may wait for the source to settle; it waits on the command thread, so the GUI
// thread is not held.
constexpr auto RestartLimit = std::chrono::seconds(10);
// While the navigator closes, how often the command under way is told again to end, and after
// how long that is logged.
constexpr auto InterruptInterval = std::chrono::milliseconds(100);
constexpr auto InterruptWarning = std::chrono::seconds(5);

// Runs the navigation commands one after the other on a thread of its own: a seek waits for
// the streaming threads, and a disc may keep it longer than the GUI thread can wait.
class TQmCommandQueue {
public:
    TQmCommandQueue()
        : FThread([this] { Run(); })
    {
    }
    // After an earlier Close this returns at once. Otherwise it waits for the command under way to
    // end by itself, since the empty function interrupts nothing.
    ~TQmCommandQueue()
    {
        Close([] {});
    }

    // Drops the commands not started and ends the thread; interrupt, called again and again
    // until then, makes the command under way return.
    void Close(const std::function<void()>& interrupt)
    {
        // The thread has been joined already, so a second call has nothing to do.
        if (!FThread.joinable())
            return;
        std::unique_lock guard(FLock);
        FStopping = true;
        // A task dropped here never runs; its future becomes ready with a broken promise in place
        // of a result.
        FTasks.clear();
        FWake.notify_one();
        const auto start = std::chrono::steady_clock::now();
        bool warned = false;
        // Wakes at every interval to interrupt again, because one interrupt may come before the
        // command has reached the point where it waits. FFinished is tested under the lock, so a
        // notification sent between two waits is not lost.
        while (!FEnded.wait_for(guard, InterruptInterval, [this] { return FFinished; })) {
            // The lock is given up during interrupt, since the thread needs it to take note of the
            // stop and set FFinished.
            guard.unlock();
            interrupt();
            if (!warned && std::chrono::steady_clock::now() - start > InterruptWarning) {
                qCWarning(lcEngine) << "A DVD command does not end; closing waits for it";
                warned = true;
            }
            guard.lock();
        }
        guard.unlock();
        // FFinished is set just before Run returns, so this join is short.
        FThread.join();
    }
    TQmCommandQueue(const TQmCommandQueue&) = delete;
    TQmCommandQueue& operator=(const TQmCommandQueue&) = delete;

    // The future carries the command's result, or its exception, to the caller. Once Close has
    // run, no thread is left to carry out a posted command.
    std::future<bool> Post(std::function<bool()> command)
    {
        std::packaged_task<bool()> task(std::move(command));
        // The future has to be taken before the task is moved into the queue.
        std::future<bool> done = task.get_future();
        {
            std::lock_guard guard(FLock);
            FTasks.push_back(std::move(task));
        }
        FWake.notify_one();
        return done;
    }

private:
    void Run()
    {
        for (;;) {
            std::packaged_task<bool()> task;
            {
                std::unique_lock guard(FLock);
                FWake.wait(guard, [this] { return FStopping || !FTasks.empty(); });
                // Stopping is looked at before the tasks, so the thread ends even when commands
                // are still queued.
                if (FStopping) {
                    FFinished = true;
                    FEnded.notify_all();
                    return;
                }
                task = std::move(FTasks.front());
                FTasks.pop_front();
            }
            // Runs outside the lock: a long command would otherwise hold up Post and Close on the
            // GUI thread.
            task();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FEnded;
    std::deque<std::packaged_task<bool()>> FTasks;
    // Close sets FStopping to ask for the end and Run answers with FFinished; FLock guards both.
    bool FStopping = false;
    bool FFinished = false;
    // Declared last, because Run starts during construction and uses the lock, the queue and the
    // flags above.
    std::thread FThread;
};

// Splits milliseconds into a time code, with the rest of the second counted in frames: 3723500 ms
// at a rate of 25 give 1:02:03 and frame 12. Hours stop at 255, the most their byte holds.
DVD_HMSF_TIMECODE ToTimeCode(qint64 milliseconds, int rate)
{
    const qint64 seconds = milliseconds / 1000;
    DVD_HMSF_TIMECODE code;
    code.bHours = static_cast<quint8>(std::min<qint64>(seconds / 3600, 255));
    code.bMinutes = static_cast<quint8>(seconds % 3600 / 60);
    code.bSeconds = static_cast<quint8>(seconds % 60);
    code.bFrames = static_cast<quint8>(milliseconds % 1000 * rate / 1000);
    return code;
}

// Ignores the frames, so a time sought lies on a whole second: 1:02:03 gives 3723000.
qint64 ToMilliseconds(const DVD_HMSF_TIMECODE& code)
{
    return (code.bHours * 3600LL + code.bMinutes * 60LL + code.bSeconds) * 1000;
}

// All interfaces are this one object, and each pointer handed out shares its ownership, so it has
// to be created by make_shared. Both threads read FVolume without a lock, which works because it
// is filled before the command thread starts and is left alone after that.
class TQmGstDvdNavigator final : public IDvdGraphBuilder,
                                 public IDvdControl2,
                                 public IDvdInfo2,
                                 public std::enable_shared_from_this<TQmGstDvdNavigator> {
public:
    explicit TQmGstDvdNavigator(std::shared_ptr<TQmGstGraph> graph)
        : FGraph(std::move(graph))
    {
        FTick.setInterval(TickInterval);
        QObject::connect(&FTick, &QTimer::timeout, [this] { Tick(); });
    }

    // TQmDVDGraph calls Shutdown itself before it lets go of the builder, so Shutdown has to bear
    // a second call.
    ~TQmGstDvdNavigator() override { Shutdown(); }

    // IDvdGraphBuilder
    bool GetFiltergraph(std::shared_ptr<IGraphBuilder>& graph) override
    {
        graph = FGraph;
        return true;
    }

    bool RenderDvdVideoVolume(const QString& path, int) override
    {
        // A navigator takes one volume: with FDvd set the volume is not read again, which also
        // protects the title data from changing under the command thread.
        if (FDvd || !FVolume.Read(path)) {
            qCWarning(lcEngine) << path << "is no readable DVD-Video volume";
            return false;
        }
        auto dvd = std::make_unique<TQmRsnDvd>(path, FVolume);
        if (!dvd->Element() || !FGraph->AddFilter(TQmFilter(dvd->Element()), "DVD Navigator"))
            return false;
        // Kept from here on even if rendering fails below, since the graph now contains its
        // element.
        FDvd = std::move(dvd);
        // A paused disc keeps its picture's old size after the window changes until it plays
        // on: a seek to show the picture again would land on the nearest cell, or hang in a
        // still menu.
        FGraph->SetRefitBySeek(false);
        if (!FGraph->RenderSource(TQmFilter(FDvd->Element())))
            return false;
        // The queue doubles as the sign that the disc was rendered: GetDvdInterface and Post both
        // go by it.
        FCommands = std::make_unique<TQmCommandQueue>();
        // A first look before the timer starts reports the opening title, chapter and angles
        // without waiting for a tick.
        Poll();
        FTick.start();
        return true;
    }

    bool GetDvdInterface(std::shared_ptr<IDvdInfo2>& info) override
    {
        info = FCommands ? shared_from_this() : nullptr;
        return info != nullptr;
    }

    bool GetDvdInterface(std::shared_ptr<IDvdControl2>& control) override
    {
        control = FCommands ? shared_from_this() : nullptr;
        return control != nullptr;
    }

    bool GetDvdInterface(std::shared_ptr<IVideoWindow>& window) override
    {
        window = FCommands ? FGraph->QueryInterface<IVideoWindow>() : nullptr;
        return window != nullptr;
    }

    void Shutdown() override
    {
        // Ticks look at the source and the graph, so they end before either is taken down.
        FTick.stop();
        // A seek stuck in the source (in a still) holds the graph's state lock, and a command may
        // wait for the graph: both are released before the command thread is joined and the
        // graph stops.
        if (FDvd)
            FDvd->Interrupt();
        if (FCommands) {
            // FDvd exists whenever FCommands does, so the interrupt needs no check of its own.
            FCommands->Close([this] { FDvd->Interrupt(); });
            FCommands.reset();
        }
        // No streaming thread may call into the source's probes once it is gone.
        FGraph->Reset();
    }

    // IDvdControl2
    bool SetOption(DVD_OPTION_FLAG option, bool on) override
    {
        switch (option) {
        // Switching the option on just records it. Switching it off while the graph is not running
        // is what starts the disc over.
        case DVD_ResetOnStop:
            // A disc restarted and not played since stays as it is.
            if (FResetOnStop && !on && !Running() && !FRestarting && !AtBeginning()) {
                // Set before the command is queued: from this moment chapter and time commands are
                // refused, and a second switch-off adds no further restart.
                FRestarting = true;
                Post([this] { return Restart(); }, DVD_CMD_FLAG_None);
            }
            FResetOnStop = on;
            return true;
        // No such notification is produced here, so switching it off succeeds and switching it on
        // is refused.
        case DVD_NotifyParentalLevelChange:
            return !on;
        case DVD_HMSF_TimeCodeEvents:
            FTimeEvents = on;
            return true;
        }
        return false;
    }

    // Titles count from 1. A restart does not block this command: it waits in the queue until the
    // restart is done.
    bool PlayTitle(int title, int flags) override
    {
        if (title < 1 || title > FVolume.Titles.size())
            return false;
        return Post(
            [this, title] {
                // A title starts at 0, which GetCurrentLocation reports until the sinks know a
                // position again.
                FJumpTarget = 0;
                return FDvd->SeekTitle(title);
            },
            flags);
    }

    // The title is given, so the check can be made at once; PlayChapter has to leave it to the
    // command thread, where the title showing by then is known.
    bool PlayChapterInTitle(int title, int chapter, int flags) override
    {
        if (!HasChapter(title, chapter))
            return false;
        return Post([this, title, chapter] { return JumpToChapter(title, chapter); }, flags);
    }

    // Chapters and times need a title: a disc on its way back to its beginning has none.
    bool PlayChapter(int chapter, int flags) override
    {
        return !FRestarting && Post([this, chapter] { return PlayChapterHere(chapter, 0); }, flags);
    }

    bool PlayPrevChapter(int flags) override
    {
        return !FRestarting && Post([this] { return PlayChapterHere(0, -1); }, flags);
    }

    bool PlayNextChapter(int flags) override
    {
        return !FRestarting && Post([this] { return PlayChapterHere(0, 1); }, flags);
    }

    bool PlayAtTime(const DVD_HMSF_TIMECODE& time, int flags) override
    {
        // Milliseconds, like the title lengths and the jump target; the seek itself wants
        // nanoseconds, so 90 seconds go from 90000 to 90000 × GST_MSECOND.
        const qint64 target = ToMilliseconds(time);
        return !FRestarting
            && Post(
                [this, target] {
                    int title = 0;
                    int chapter = 0;
                    // Time seeks work inside a title only, and one past its end would leave the
                    // position wrong.
                    if (!FDvd->ShownLocation(title, chapter) || title < 1
                        || title > FVolume.Titles.size()
                        || target >= FVolume.Titles[title - 1].Length)
                        return false;
                    // Set after the checks, so that a refused seek does not change the position
                    // reported.
                    FJumpTarget = target;
                    return FDvd->SeekTime(title, target * GST_MSECOND);
                },
                flags);
    }

    // Translates the menu into a GStreamer navigation command; an unknown menu is refused before
    // anything is queued.
    bool ShowMenu(DVD_MENU_ID menu, int flags) override
    {
        GstNavigationCommand command;
        switch (menu) {
        case DVD_MENU_Title:
            command = GST_NAVIGATION_COMMAND_DVD_TITLE_MENU;
            break;
        case DVD_MENU_Root:
            command = GST_NAVIGATION_COMMAND_DVD_ROOT_MENU;
            break;
        case DVD_MENU_Subpicture:
            command = GST_NAVIGATION_COMMAND_DVD_SUBPICTURE_MENU;
            break;
        case DVD_MENU_Audio:
            command = GST_NAVIGATION_COMMAND_DVD_AUDIO_MENU;
            break;
        case DVD_MENU_Angle:
            command = GST_NAVIGATION_COMMAND_DVD_ANGLE_MENU;
            break;
        case DVD_MENU_Chapter:
            command = GST_NAVIGATION_COMMAND_DVD_CHAPTER_MENU;
            break;
        default:
            return false;
        }
        return Post([this, command] { return FDvd->SendCommand(command); }, flags);
    }

    // Takes effect on the calling thread without the queue, so the flags play no part. Streams
    // count from 0, and a menu, having no title, refuses every stream.
    bool SelectAudioStream(int stream, int) override
    {
        int available = 0;
        int current = 0;
        // When this succeeds a title is playing, so FDvd is known to exist below.
        if (!GetCurrentAudio(available, current) || stream < 0 || stream >= available)
            return false;
        FDvd->SelectAudio(stream);
        return true;
    }

    bool SelectSubpictureStream(int stream, int) override
    {
        int available = 0;
        int current = 0;
        bool disabled = false;
        if (!GetCurrentSubpicture(available, current, disabled) || stream < 0
            || stream >= available)
            return false;
        FDvd->SelectSubpicture(stream);
        return true;
    }

    bool SetSubpictureState(bool on, int) override
    {
        if (!FDvd)
            return false;
        FDvd->ShowSubpictures(on);
        return true;
    }

    bool SelectAngle(int angle, int flags) override
    {
        return Post(
            [this, angle] {
                // Only relative angle commands exist; each is carried out before it returns.
                int current = 0;
                int count = 0;
                if (!FDvd->Angles(current, count) || angle < 1 || angle > count)
                    return false;
                // Adding count keeps the difference from going negative. From angle 4 of 5 to
                // angle 2, (2 - 4 + 5) % 5 gives three steps, 5, 1, 2, which relies on the next
                // angle after the last being the first. The angle already showing takes no step.
                for (int step = (angle - current + count) % count; step > 0; --step) {
                    // A step that fails ends the command and leaves the disc at the angle reached
                    // so far.
                    if (!FDvd->SendCommand(GST_NAVIGATION_COMMAND_NEXT_ANGLE))
                        return false;
                }
                return true;
            },
            flags);
    }

    // Buttons and mouse points are queued without waiting, so true means that the command was
    // accepted, not that it had an effect.
    bool ActivateButton() override
    {
        return Post([this] { return FDvd->SendCommand(GST_NAVIGATION_COMMAND_ACTIVATE); },
            DVD_CMD_FLAG_None);
    }

    bool SelectRelativeButton(DVD_RELATIVE_BUTTON direction) override
    {
        GstNavigationCommand command;
        switch (direction) {
        case DVD_Relative_Upper:
            command = GST_NAVIGATION_COMMAND_UP;
            break;
        case DVD_Relative_Lower:
            command = GST_NAVIGATION_COMMAND_DOWN;
            break;
        case DVD_Relative_Left:
            command = GST_NAVIGATION_COMMAND_LEFT;
            break;
        case DVD_Relative_Right:
            command = GST_NAVIGATION_COMMAND_RIGHT;
            break;
        default:
            return false;
        }
        return Post([this, command] { return FDvd->SendCommand(command); }, DVD_CMD_FLAG_None);
    }

    // The point is in the disc's video pixels, as ToVideoPixels makes it, and is copied because
    // the command runs later.
    bool SelectAtPosition(QPoint point) override
    {
        return Post(
            [this, point] { return FDvd->MouseMove(point.x(), point.y()); }, DVD_CMD_FLAG_None);
    }

    bool ActivateAtPosition(QPoint point) override
    {
        return Post(
            [this, point] { return FDvd->MouseRelease(point.x(), point.y()); }, DVD_CMD_FLAG_None);
    }

    // IDvdInfo2
    bool GetDVDVolumeInfo(int& titles) const override
    {
        if (!FDvd)
            return false;
        titles = static_cast<int>(FVolume.Titles.size());
        return true;
    }

    // One chapter for each recorded chapter start.
    bool GetNumberOfChapters(int title, int& chapters) const override
    {
        if (!FDvd || title < 1 || title > FVolume.Titles.size())
            return false;
        chapters = static_cast<int>(FVolume.Titles[title - 1].ChapterStarts.size());
        return true;
    }

    bool GetCurrentLocation(DVD_PLAYBACK_LOCATION2& location) const override
    {
        int title = 0;
        int chapter = 0;
        if (!FDvd || !FDvd->ShownLocation(title, chapter))
            return false;
        location = {};
        location.TimeCodeFlags = TimeCodeFlags();
        // A menu is a valid location without a title: the call succeeds with the title, chapter
        // and time left as they were reset above.
        if (title < 1)
            return true;
        location.TitleNum = title;
        location.ChapterNum = chapter;
        // While a jump is under way the sinks know no position: it is where the jump goes.
        gint64 position = 0;
        // TitlePosition gives nanoseconds and FJumpTarget already holds milliseconds. Before the
        // first jump the target is -1, which leaves the time code untouched.
        const qint64 milliseconds
            = FDvd->TitlePosition(position) ? position / GST_MSECOND : FJumpTarget.load();
        // Position runs on while a still shows; the title's length is its end.
        if (milliseconds >= 0)
            location.TimeCode = ToTimeCode(
                std::min<qint64>(milliseconds, CurrentTitle(title).Length), FrameRate());
        return true;
    }

    // Fails in a menu, unlike GetCurrentLocation, because there is no title to measure.
    bool GetTotalTitleTime(DVD_HMSF_TIMECODE& time, int& flags) const override
    {
        const TQmDVDTitle* title = PlayingTitle();
        if (!title)
            return false;
        time = ToTimeCode(title->Length, FrameRate());
        flags = TimeCodeFlags();
        return true;
    }

    bool GetCurrentAudio(int& available, int& current) const override
    {
        // A title found also means that FDvd exists, so it is used below without a check.
        const TQmDVDTitle* title = PlayingTitle();
        if (!title)
            return false;
        available = AvailableStreams(title->AudioStreams);
        current = FDvd->AudioStream();
        return true;
    }

    bool GetAudioLanguage(int stream, int& language) const override
    {
        const TQmDVDTitle* title = PlayingTitle();
        // Measured against the title's whole stream list, not against the number AvailableStreams
        // gives.
        if (!title || stream < 0 || stream >= title->AudioStreams.size())
            return false;
        language = LanguageCodeToId(title->AudioStreams[stream].Language);
        return true;
    }

    bool GetCurrentSubpicture(int& available, int& current, bool& disabled) const override
    {
        const TQmDVDTitle* title = PlayingTitle();
        if (!title)
            return false;
        available = AvailableStreams(title->SubpictureStreams);
        current = FDvd->SubpictureStream();
        disabled = FDvd->SubpicturesHidden();
        return true;
    }

    bool GetSubpictureLanguage(int stream, int& language) const override
    {
        const TQmDVDTitle* title = PlayingTitle();
        if (!title || stream < 0 || stream >= title->SubpictureStreams.size())
            return false;
        language = LanguageCodeToId(title->SubpictureStreams[stream].Language);
        return true;
    }

    bool GetCurrentAngle(int& available, int& current) const override
    {
        // Angles gives the current angle first and the count second, the reverse of this method's
        // parameters.
        return FDvd && FDvd->Angles(current, available);
    }

    bool GetCurrentVideoAttributes(DVD_VideoAttributes& attributes) const override
    {
        int width = 0;
        int height = 0;
        int aspectX = 1;
        int aspectY = 1;
        int rate = 0;
        if (!FDvd || !FDvd->VideoFormat(width, height, aspectX, aspectY, rate))
            return false;
        attributes.SourceResolutionX = width;
        attributes.SourceResolutionY = height;
        // The display aspect, reduced: 720 × 480 at 8:9 pixels is 4:3.
        attributes.AspectX = width * aspectX;
        attributes.AspectY = height * aspectY;
        // In the example 720 × 8 is 5760 and 480 × 9 is 4320; their divisor 1440 leaves 4 and 3.
        // Two zeros have the divisor 0, which the lower limit of 1 keeps out of the division.
        const int divisor = std::gcd(attributes.AspectX, attributes.AspectY);
        attributes.AspectX /= std::max(divisor, 1);
        attributes.AspectY /= std::max(divisor, 1);
        return true;
    }

private:
    // Runs command on the command thread; with DVD_CMD_FLAG_Block waits a moment for its end
    // and gives its result, otherwise true. Afterwards the events of what it changed follow.
    bool Post(std::function<bool()> command, int flags)
    {
        // Before the volume is rendered and after Shutdown there is no thread to take commands.
        if (!FCommands)
            return false;
        // A command may move the disc, so it no longer counts as freshly restarted. Restart sets
        // the flag again at its own end, after this line.
        FFresh = false;
        // Capturing this is sound because the queue ends its thread before the members go.
        std::future<bool> done = FCommands->Post([this, command = std::move(command)] {
            const bool ok = command();
            // Poll compares and changes fields that belong to the GUI thread, so it is queued to
            // the timer's thread; a call still waiting is dropped if the timer is destroyed first.
            QMetaObject::invokeMethod(
                &FTick, [this] { Poll(); }, Qt::QueuedConnection);
            return ok;
        });
        // Letting go of a packaged task's future does not wait for the task, so this returns at
        // once.
        if (!(flags & DVD_CMD_FLAG_Block))
            return true;
        // Past the limit the command carries on and its result is lost to the caller, who is told
        // true.
        if (done.wait_for(BlockLimit) != std::future_status::ready) {
            qCWarning(lcEngine) << "A DVD command goes on after" << BlockLimit.count() << "ms";
            return true;
        }
        return done.get();
    }

    // On the command thread: chapter (or the one step from the current one) of the title
    // playing, when the title has it.
    bool PlayChapterHere(int chapter, int step)
    {
        // Read when the command's turn comes, so several quick steps each count from where the one
        // before has led.
        int title = 0;
        int current = 0;
        if (!FDvd->ShownLocation(title, current) || title < 1)
            return false;
        // A step takes precedence over chapter: from chapter 3, a step of -1 gives 2. Stepping
        // before the first chapter or past the last fails HasChapter, and the disc plays on
        // undisturbed.
        const int target = step ? current + step : chapter;
        return HasChapter(title, target) && JumpToChapter(title, target);
    }

    // The caller must have checked the pair with HasChapter, as both numbers index the lists
    // directly. The target is set before the seek so that the position reported meanwhile is the
    // chapter's start.
    bool JumpToChapter(int title, int chapter)
    {
        FJumpTarget = FVolume.Titles[title - 1].ChapterStarts[chapter - 1];
        return FDvd->SeekChapter(title, chapter);
    }

    bool HasChapter(int title, int chapter) const
    {
        return title >= 1 && title <= FVolume.Titles.size() && chapter >= 1
            && chapter <= FVolume.Titles[title - 1].ChapterStarts.size();
    }

    // The title playing, or none in a menu.
    const TQmDVDTitle* PlayingTitle() const
    {
        int title = 0;
        int chapter = 0;
        if (!FDvd || !FDvd->ShownLocation(title, chapter) || title < 1
            || title > FVolume.Titles.size())
            return nullptr;
        // The pointer stays good because the title list is not changed after rendering.
        return &FVolume.Titles[title - 1];
    }

    const TQmDVDTitle& CurrentTitle(int title) const
    {
        // Stands in for a number outside the list, so that a reference can be returned in every
        // case; it is static because it has to outlive the call.
        static const TQmDVDTitle none;
        return title >= 1 && title <= FVolume.Titles.size() ? FVolume.Titles[title - 1] : none;
    }

    // Falls back to 30 while the source has no video format or no rate, so callers can reckon with
    // a positive number.
    int FrameRate() const
    {
        int width = 0;
        int height = 0;
        int aspectX = 1;
        int aspectY = 1;
        int rate = 0;
        return FDvd && FDvd->VideoFormat(width, height, aspectX, aspectY, rate) && rate > 0 ? rate
                                                                                            : 30;
    }

    // There are two flags: a rate of exactly 25 gets its own, and every other rate counts as 30.
    int TimeCodeFlags() const { return FrameRate() == 25 ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps; }

    bool Running() const
    {
        GstState state = GST_STATE_NULL;
        GstState pending = GST_STATE_VOID_PENDING;
        // The timeout of 0 asks for the present state without waiting for a change under way.
        gst_element_get_state(GST_ELEMENT(FGraph->Bin()), &state, &pending, 0);
        // A graph that is playing but already on its way to paused does not count as running.
        return state == GST_STATE_PLAYING && pending != GST_STATE_PAUSED;
    }

    // On the command thread: starts the disc over, held on its first picture.
    bool Restart()
    {
        GstElement* pipeline = GST_ELEMENT(FGraph->Bin());
        // Going down to NULL closes the source, so that the change to PAUSED opens the disc from
        // its beginning.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        // The commands after this one need the source started.
        const bool ok
            = gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
            && FDvd->WaitSettled(RestartLimit);
        // FFresh has to be set before FRestarting is cleared. SetOption reads them in the opposite
        // order, so it cannot find both false in between and queue a second restart.
        FFresh = true;
        FRestarting = false;
        return ok;
    }

    // Restarted and not moved since.
    bool AtBeginning() const
    {
        // A position that cannot be read counts as the beginning, and so does one under 100 ms, as
        // the first picture need not lie exactly at 0.
        gint64 position = 0;
        return FFresh
            && (!gst_element_query_position(GST_ELEMENT(FGraph->Bin()), GST_FORMAT_TIME, &position)
                || position < 100 * GST_MSECOND);
    }

    // GUI thread: queues the events of what changed since the last look.
    void Poll()
    {
        int title = 0;
        int chapter = 0;
        if (FDvd->ShownLocation(title, chapter)) {
            // A menu has title 0 and queues no event, but it is remembered below, so going back to
            // the same title is reported again.
            if (title > 0 && title != FTitle)
                FGraph->QueueEvent(EC_DVD_TITLE_CHANGE, title, 0);
            // A new title reports its chapter even when the number is the same: title 1, chapter 1
            // to title 2, chapter 1 queues both events.
            if (title > 0 && (title != FTitle || chapter != FChapter))
                FGraph->QueueEvent(EC_DVD_CHAPTER_START, chapter, 0);
            FTitle = title;
            FChapter = chapter;
        }
        int angle = 0;
        int angles = 0;
        if (FDvd->Angles(angle, angles)) {
            // The event says whether there is a choice, so a single angle gives false.
            if (angles != FAngles)
                FGraph->QueueEvent(EC_DVD_ANGLES_AVAILABLE, angles > 1, 0);
            if (angle != FAngle || angles != FAngles)
                FGraph->QueueEvent(EC_DVD_ANGLE_CHANGE, angles, angle);
            FAngle = angle;
            FAngles = angles;
        }
    }

    void Tick()
    {
        Poll();
        // Once the disc has been seen playing it is no longer at its beginning, and the next stop
        // may restart it.
        if (Running())
            FFresh = false;

        DVD_PLAYBACK_LOCATION2 location;
        if (FTimeEvents && Running() && GetCurrentLocation(location))
            FGraph->QueueEvent(
                EC_DVD_CURRENT_HMSF_TIME, TimeCodeToInt(location.TimeCode), location.TimeCodeFlags);
    }

    std::shared_ptr<TQmGstGraph> FGraph;
    TQmDVDVolume FVolume;
    std::unique_ptr<TQmRsnDvd> FDvd;
    QTimer FTick;
    bool FResetOnStop = false;
    // Set by the command thread when a restart is done, cleared when the disc moves on.
    std::atomic<bool> FFresh = false;
    std::atomic<bool> FRestarting = false;
    // Milliseconds into the title the last jump went to; -1 before one.
    std::atomic<qint64> FJumpTarget = -1;
    bool FTimeEvents = false;
    // What the events told last.
    int FTitle = -1;
    // No disc gives -1, so the first title seen counts as a change.
    int FChapter = -1;
    int FAngle = 0;
    int FAngles = 0;
    // Declared last: its thread ends before the members its commands use.
    std::unique_ptr<TQmCommandQueue> FCommands;
};

} // namespace

// One byte for each part, hours lowest: 1:02:03 and frame 4 give 0x04030201. The shifts are done
// unsigned because the frames reach the top bit of an int.
int TimeCodeToInt(const DVD_HMSF_TIMECODE& timeCode)
{
    return static_cast<int>(static_cast<quint32>(timeCode.bHours)
        | static_cast<quint32>(timeCode.bMinutes) << 8
        | static_cast<quint32>(timeCode.bSeconds) << 16
        | static_cast<quint32>(timeCode.bFrames) << 24);
}

DVD_HMSF_TIMECODE IntToTimeCode(int value)
{
    // Unsigned, so that a value that is negative as an int still yields its frames without sign
    // bits shifted in.
    const auto bits = static_cast<quint32>(value);
    DVD_HMSF_TIMECODE code;
    code.bHours = bits & 0xff;
    code.bMinutes = bits >> 8 & 0xff;
    code.bSeconds = bits >> 16 & 0xff;
    code.bFrames = bits >> 24 & 0xff;
    return code;
}

// Packs the two letters with the first in the higher byte: "en" and "EN" both give 0x656E. A code
// of any other length gives 0.
int LanguageCodeToId(const QString& code)
{
    if (code.size() != 2)
        return 0;
    return code.at(0).toLower().unicode() << 8 | code.at(1).toLower().unicode();
}

// The reverse: 0x656E gives "en". An id of 0, like any other whose two bytes are not both letters,
// gives an empty string.
QString LanguageIdToCode(int id)
{
    const QChar first(id >> 8 & 0xff);
    const QChar second(id & 0xff);
    if (!first.isLetter() || !second.isLetter())
        return {};
    return QString(first) + second;
}

std::shared_ptr<IDvdGraphBuilder> CreateDvdGraphBuilder()
{
    if (!InitMediaFramework())
        return nullptr;
    // Looking for the elements beforehand lets the log name the missing one, and no graph is built
    // in vain.
    for (const char* factory : { "rsndvdbin", "dvdspu" }) {
        if (TQmGstPtr<GstElementFactory> found { gst_element_factory_find(factory) }; !found) {
            qCWarning(lcEngine) << "GStreamer's DVD element" << factory << "is not installed";
            return nullptr;
        }
    }
    // The navigator needs more than IGraphBuilder offers, such as Bin, QueueEvent and Reset; a
    // graph of another class gives null here.
    auto graph = std::dynamic_pointer_cast<TQmGstGraph>(CreateFilterGraph());
    if (!graph)
        return nullptr;
    return std::make_shared<TQmGstDvdNavigator>(std::move(graph));
}
