// The DVD graph builder and navigator on the test disc: rendering, the static facts, seeks
// from stills and titles, stream choices that reach the sinks, and the events.

#include "engine/QmDVDGraph.h"
#include "engine/QmDVDNavigator.h"
#include "engine/QmDVDVolume.h"
#include "engine/QmGstPtr.h"
#include "engine/QmRsnDvd.h"
#include "tests/engine/DVDTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int Timeout = 15000;
constexpr unsigned Yellow = 0xffff00; // the "fr" subtitle box
constexpr unsigned Cyan = 0x00ffff; // the "en" one
// The boxes span x 90 to 310 and 410 to 630, so they never overlap and the colour share of one
// says nothing about the other.
const QRect FrenchBox(90, 385, 220, 30);
const QRect EnglishBox(410, 385, 220, 30);

struct TEvent {
    int Code;
    int Param1;
    int Param2;
};

// SetUp makes an empty graph, Render puts the disc into it and fetches the interfaces, and Run
// also starts it. Events reach Seen only through Drain, which WaitFor calls before each check;
// Count and Last look at Seen alone, so what they tell is as fresh as the last wait.
class DVDNavigatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        Builder = CreateDvdGraphBuilder();
        ASSERT_TRUE(Builder);
        ASSERT_TRUE(Builder->GetFiltergraph(Graph));
    }

    void Render()
    {
        const QString folder = TestDVDFolder();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_TRUE(Builder->RenderDvdVideoVolume(folder + QStringLiteral("/VIDEO_TS"), 0));
        ASSERT_TRUE(Builder->GetDvdInterface(Info));
        ASSERT_TRUE(Builder->GetDvdInterface(Control));
        // The tests count EC_DVD_CURRENT_HMSF_TIME and decode its parameter as a time code, so the
        // option is set before Run starts the graph.
        Control->SetOption(DVD_HMSF_TimeCodeEvents, true);
        Events = Graph->QueryInterface<IMediaEventEx>();
    }

    void Run()
    {
        Render();
        ASSERT_TRUE(Graph->QueryInterface<IMediaControl>()->Run());
    }

    // Takes the queued events into Seen.
    void Drain()
    {
        TEvent event {};
        while (Events->GetEvent(event.Code, event.Param1, event.Param2))
            Seen.push_back(event);
    }

    // Keeps Qt's event loop going between checks, so work queued to this thread still gets done.
    // The condition sees the events drained just before it; false means it did not hold within the
    // timeout.
    bool WaitFor(const std::function<bool()>& condition, int timeout = Timeout)
    {
        return QTest::qWaitFor(
            [&] {
                Drain();
                return condition();
            },
            timeout);
    }

    // Counts from the start of the test, as nothing is taken out of Seen: a test that wants new
    // events compares with an earlier count.
    int Count(int code) const
    {
        return static_cast<int>(std::count_if(
            Seen.begin(), Seen.end(), [code](const TEvent& e) { return e.Code == code; }));
    }

    // The newest event with this code, or null if none has been drained. The pointer leads into
    // Seen, so a later Drain may leave it dangling; use it before the next wait.
    const TEvent* Last(int code) const
    {
        for (auto e = Seen.rbegin(); e != Seen.rend(); ++e) {
            if (e->Code == code)
                return &*e;
        }
        return nullptr;
    }

    DVD_PLAYBACK_LOCATION2 Location() const
    {
        DVD_PLAYBACK_LOCATION2 location;
        Info->GetCurrentLocation(location);
        return location;
    }

    int Seconds() const
    {
        // Binding the reference to a member keeps the whole temporary location alive to the end of
        // the function. Frames are dropped: 1 h 2 min 3 s and 20 frames gives 3723.
        const DVD_HMSF_TIMECODE& code = Location().TimeCode;
        return code.bHours * 3600 + code.bMinutes * 60 + code.bSeconds;
    }

    // The element of type typeName inside bin, at any depth; a new reference.
    static GstElement* FindElement(GstElement* bin, const char* typeName)
    {
        GstIterator* children = gst_bin_iterate_recurse(GST_BIN(bin));
        GValue item = G_VALUE_INIT;
        GstElement* found = nullptr;
        // Stops at the first match or at any result other than OK, the end of the children
        // included.
        while (!found && gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            // Compares the GObject type name, not the name the element carries in its bin. The
            // reference for the caller is taken here, before the iterator's value gives up its
            // own.
            if (std::strcmp(G_OBJECT_TYPE_NAME(element), typeName) == 0)
                found = GST_ELEMENT(gst_object_ref(element));
            // The value holds a reference to the element; it has to be released before the next
            // step fills the value again.
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
        return found;
    }

    // The pipeline the DVD navigator plays in.
    GstElement* Pipeline() const
    {
        // The parent is borrowed, not referenced: callers must not unref it. Null if the graph has
        // no navigator.
        const TQmFilter navigator = Graph->FindFilterByName(QStringLiteral("DVD Navigator"));
        return navigator ? GST_ELEMENT(GST_OBJECT_PARENT(navigator.Element())) : nullptr;
    }

    // Once the title menu has played its second and stands still, a title seek straight from
    // the still: it spins in the DVD source for good and holds the graph's state lock
    // meanwhile. returned is set when the seek comes back.
    std::thread StickASeek(GstElement* pipeline, std::atomic<bool>& returned)
    {
        const TQmFilter navigator = Graph->FindFilterByName(QStringLiteral("DVD Navigator"));
        GstElement* source = navigator ? FindElement(navigator.Element(), "resinDvdSrc") : nullptr;
        EXPECT_TRUE(source);
        // The menu lasts one second, so a position beyond 1.5 s means that it has played out and
        // the still has begun.
        EXPECT_TRUE(WaitFor([&] {
            gint64 position = 0;
            return gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)
                && position > 1500 * GST_MSECOND;
        }));
        const GstFormat title = gst_format_get_by_nick("title");
        // The seek needs its own thread because it does not come back by itself. It writes to
        // returned by reference, so the caller's flag must outlive the thread, and the caller has
        // to join it.
        std::thread seek([pipeline, title, &returned] {
            gst_element_seek(pipeline, 1.0, title, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, 1,
                GST_SEEK_TYPE_NONE, -1);
            returned = true;
        });
        // The source names title 1 as soon as the seek has reached it. Waiting for that makes sure
        // the seek is stuck inside the source and not merely about to start.
        EXPECT_TRUE(WaitFor([&] {
            gint64 now = 0;
            return source && gst_element_query_position(source, title, &now) && now == 1;
        }));
        EXPECT_FALSE(returned);
        if (source)
            gst_object_unref(source);
        return seek;
    }

    // Returns a new reference that the caller has to unref, or null if the graph has no filter of
    // that name.
    GstPad* RendererPad(const char* name) const
    {
        const TQmFilter renderer = Graph->FindFilterByName(QString::fromLatin1(name));
        return renderer ? gst_element_get_static_pad(renderer.Element(), "sink") : nullptr;
    }

    std::shared_ptr<IDvdGraphBuilder> Builder;
    std::shared_ptr<IGraphBuilder> Graph;
    std::shared_ptr<IDvdInfo2> Info;
    std::shared_ptr<IDvdControl2> Control;
    std::shared_ptr<IMediaEventEx> Events;
    std::vector<TEvent> Seen;
};

} // namespace

TEST(DVDNavigatorUnits, TimeCodesCarryHoursInTheLowestByte)
{
    const DVD_HMSF_TIMECODE code { 1, 2, 3, 4 };
    // Hours 1, minutes 2, seconds 3 and frames 4 fill the bytes from the lowest up: 1 + 2 * 0x100
    // + 3 * 0x10000 + 4 * 0x1000000 = 0x04030201.
    EXPECT_EQ(TimeCodeToInt(code), 0x04030201);
    const DVD_HMSF_TIMECODE back = IntToTimeCode(0x04030201);
    EXPECT_EQ(back.bHours, 1);
    EXPECT_EQ(back.bMinutes, 2);
    EXPECT_EQ(back.bSeconds, 3);
    EXPECT_EQ(back.bFrames, 4);
    EXPECT_EQ(LanguageIdToCode(LanguageCodeToId(QStringLiteral("FR"))), QStringLiteral("fr"));
    EXPECT_EQ(LanguageCodeToId(QString()), 0);
    EXPECT_TRUE(LanguageIdToCode(0).isEmpty());
}

// A graph may hold the navigator's bin longer than the navigator lives: what passes dvdspu
// then calls nothing of it.
TEST(DVDNavigatorUnits, TheNavigatorsProbesGoWithIt)
{
    QM_REQUIRE_TEST_DVD(folder);
    ASSERT_TRUE(InitMediaFramework());
    TQmDVDVolume volume;
    ASSERT_TRUE(volume.Read(folder));
    auto dvd = std::make_unique<TQmRsnDvd>(folder, volume);
    ASSERT_TRUE(dvd->Element());
    // A reference of the test's own keeps the bin and its pads alive when the navigator goes.
    TQmGstPtr<GstElement> bin = AddRef(dvd->Element());
    TQmGstPtr<GstPad> video(gst_element_get_static_pad(bin.get(), "video"));
    // The bin's "video" pad is a ghost; its target is the inner pad that carries the probes, so
    // the events have to be pushed there.
    TQmGstPtr<GstPad> picture(gst_ghost_pad_get_target(GST_GHOST_PAD(video.get())));
    ASSERT_TRUE(picture);
    // The navigator must be gone before the events are pushed: a probe left behind would then call
    // into a destroyed object.
    dvd.reset();
    // The probes on dvdspu's output see events before the missing peer refuses them.
    ASSERT_TRUE(gst_pad_set_active(picture.get(), TRUE));
    EXPECT_FALSE(gst_pad_push_event(picture.get(), gst_event_new_flush_start()));
    EXPECT_FALSE(gst_pad_push_event(picture.get(), gst_event_new_flush_stop(TRUE)));
    gst_pad_set_active(picture.get(), FALSE);
}

TEST_F(DVDNavigatorTest, FoldersWithoutAPlayableVolumeAreNotRendered)
{
    QTemporaryDir root;
    // The folder has the right name but holds no files, so there is no volume to read.
    QDir().mkpath(root.path() + QStringLiteral("/VIDEO_TS"));
    EXPECT_FALSE(Builder->RenderDvdVideoVolume(root.path() + QStringLiteral("/VIDEO_TS"), 0));
    std::shared_ptr<IDvdInfo2> info;
    EXPECT_FALSE(Builder->GetDvdInterface(info));
    // A failed render leaves no filters behind in the graph.
    EXPECT_TRUE(Graph->EnumFilters().empty());
}

TEST_F(DVDNavigatorTest, RendersTheVolumeAndKnowsItsTitles)
{
    QM_REQUIRE_TEST_DVD(folder);
    // Rendered but not run: the titles, chapters and video attributes asked for below have to be
    // known before anything plays.
    Render();
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("DVD Navigator")));
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("Video Renderer")));
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("Audio Renderer")));
    int titles = 0;
    ASSERT_TRUE(Info->GetDVDVolumeInfo(titles));
    EXPECT_EQ(titles, 2);
    int chapters = 0;
    EXPECT_TRUE(Info->GetNumberOfChapters(1, chapters));
    EXPECT_EQ(chapters, 4);
    EXPECT_TRUE(Info->GetNumberOfChapters(2, chapters));
    EXPECT_EQ(chapters, 3);
    // Titles count from 1, so 3 is one past the disc's last.
    EXPECT_FALSE(Info->GetNumberOfChapters(3, chapters));

    // The disc starts in its title menu: no title, no streams, no time.
    EXPECT_EQ(Location().TitleNum, 0);
    int available = -1;
    int current = -1;
    EXPECT_FALSE(Info->GetCurrentAudio(available, current));
    DVD_HMSF_TIMECODE total;
    int flags = 0;
    EXPECT_FALSE(Info->GetTotalTitleTime(total, flags));
    DVD_VideoAttributes video;
    ASSERT_TRUE(Info->GetCurrentVideoAttributes(video));
    EXPECT_EQ(video.SourceResolutionX, 720);
    EXPECT_EQ(video.SourceResolutionY, 480);
    EXPECT_EQ(video.AspectX, 4);
    EXPECT_EQ(video.AspectY, 3);
}

TEST_F(DVDNavigatorTest, SeeksFromTheStillTitleMenuLandAndReportOnce)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    // The first time event shows that the disc is playing its menu, so the refusals below are due
    // to the menu and not to a graph that has not started.
    ASSERT_TRUE(WaitFor([this] { return Count(EC_DVD_CURRENT_HMSF_TIME) > 0; }));
    // Chapters and times need a title; the menu is a still.
    EXPECT_FALSE(Control->PlayChapter(2, DVD_CMD_FLAG_Block));
    EXPECT_FALSE(Control->PlayAtTime({ 0, 0, 5, 0 }, DVD_CMD_FLAG_Block));
    // Title 1 has four chapters and the disc two titles: both calls ask for one past the end.
    EXPECT_FALSE(Control->PlayChapterInTitle(1, 5, DVD_CMD_FLAG_Block));
    EXPECT_FALSE(Control->PlayTitle(3, DVD_CMD_FLAG_Block));

    // A plain title seek sent to the pipeline from this still never comes back, as StickASeek
    // shows. The navigator's own jump has to return within a second.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Control->PlayChapterInTitle(1, 3, DVD_CMD_FLAG_Block));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_TRUE(WaitFor([this] { return Count(EC_DVD_CHAPTER_START) > 0; }));
    EXPECT_EQ(Last(EC_DVD_TITLE_CHANGE)->Param1, 1);
    EXPECT_EQ(Last(EC_DVD_CHAPTER_START)->Param1, 3);
    // Chapter 3 begins at 10.2 s, so reaching 11 shows that playback goes on after the jump and
    // did not just land.
    ASSERT_TRUE(WaitFor([this] { return Seconds() >= 11; }));
    EXPECT_LE(Seconds(), 14); // chapter 3 begins at 10.2 s
    EXPECT_EQ(Location().ChapterNum, 3);
    DVD_HMSF_TIMECODE total;
    int flags = 0;
    ASSERT_TRUE(Info->GetTotalTitleTime(total, flags));
    EXPECT_EQ(total.bSeconds, 20);
    EXPECT_EQ(flags, DVD_TC_FLAG_30fps);

    // The time event carries the position, hours in the lowest byte.
    const int before = Count(EC_DVD_CURRENT_HMSF_TIME);
    // Two more events, not one: the first may have been waiting in the queue since before the
    // count was taken.
    ASSERT_TRUE(WaitFor([&] { return Count(EC_DVD_CURRENT_HMSF_TIME) >= before + 2; }));
    const DVD_HMSF_TIMECODE time = IntToTimeCode(Last(EC_DVD_CURRENT_HMSF_TIME)->Param1);
    EXPECT_EQ(time.bHours, 0);
    EXPECT_EQ(time.bMinutes, 0);
    EXPECT_GE(time.bSeconds, 11);
    // The jump from the menu into title 1 is reported once, although several time events have come
    // since.
    EXPECT_EQ(Count(EC_DVD_TITLE_CHANGE), 1);

    EXPECT_TRUE(Control->PlayTitle(2, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([this] { return Count(EC_DVD_TITLE_CHANGE) == 2; }));
    EXPECT_EQ(Last(EC_DVD_TITLE_CHANGE)->Param1, 2);
    EXPECT_EQ(Location().TitleNum, 2);
    // 8 s lies in the third chapter, the last one of title 2, which is why the next chapter is
    // refused below.
    EXPECT_TRUE(Control->PlayAtTime({ 0, 0, 8, 0 }, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([this] { return Location().ChapterNum == 3; }));
    EXPECT_FALSE(Control->PlayNextChapter(DVD_CMD_FLAG_Block));
    // Title 2 ends the disc: the end arrives as the completion event.
    ASSERT_TRUE(WaitFor([this] { return Count(EC_COMPLETE) == 1; }));
}

TEST_F(DVDNavigatorTest, MenusAndButtonsAtPositionsNavigate)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    GstPad* pad = RendererPad("Video Renderer");
    ASSERT_TRUE(pad);
    TQmFrameGrabber grabber(pad);
    gst_object_unref(pad);
    // The title menu's buttons: b1 (100,100)-(300,160) plays title 1, b2 (100,220)-(300,280)
    // title 2; the one under the pointer is filled yellow, the first one when the menu begins.
    // Selections come at once after the menu is asked for, before its buttons are known, and
    // right after the jump before.
    const QRect first(110, 110, 180, 40);
    // Each rectangle lies 10 pixels inside its button: b2 runs from (100,220) to (300,280), this
    // one from (110,230) to (290,270). The button's edge thus stays out of the measured share.
    const QRect second(110, 230, 180, 40);
    // (200,250) is the middle of b2, the button that is not selected when the menu begins, so a
    // yellow b2 can only come from this call.
    EXPECT_TRUE(Control->SelectAtPosition({ 200, 250 }));
    ASSERT_TRUE(WaitFor([&] { return grabber.ShareOf(second, Yellow) > 0.9; }));
    EXPECT_TRUE(Control->ActivateAtPosition({ 200, 250 }));
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 2; }));
    EXPECT_TRUE(Control->ShowMenu(DVD_MENU_Title, DVD_CMD_FLAG_Block));
    EXPECT_TRUE(Control->SelectAtPosition({ 200, 250 }));
    // The menu comes back with its first button filled. Checking both buttons tells a selection
    // that held from one that the menu's beginning has overridden.
    ASSERT_TRUE(WaitFor([&] {
        return grabber.ShareOf(second, Yellow) > 0.9 && grabber.ShareOf(first, Yellow) < 0.1;
    }));
    EXPECT_EQ(Location().TitleNum, 0);
    EXPECT_TRUE(Control->SelectRelativeButton(DVD_Relative_Upper));
    ASSERT_TRUE(WaitFor([&] { return grabber.ShareOf(first, Yellow) > 0.9; }));
    EXPECT_TRUE(Control->SelectRelativeButton(DVD_Relative_Lower));
    ASSERT_TRUE(WaitFor([&] { return grabber.ShareOf(second, Yellow) > 0.9; }));
    // Activates whatever is selected, here b2 after the step down, and so leads to title 2 just as
    // the click did.
    EXPECT_TRUE(Control->ActivateButton());
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 2; }));
    int angles = 0;
    int angle = 0;
    ASSERT_TRUE(Info->GetCurrentAngle(angles, angle));
    EXPECT_EQ(angles, 1);
    EXPECT_EQ(angle, 1);
    // Angles count from 1, and a title without a choice of angles still has its one: 1 is accepted
    // and 2 refused.
    EXPECT_TRUE(Control->SelectAngle(1, DVD_CMD_FLAG_Block));
    EXPECT_FALSE(Control->SelectAngle(2, DVD_CMD_FLAG_Block));
    // Last gives null when no such event came, so this has to hold before the parameters are read.
    ASSERT_TRUE(Last(EC_DVD_ANGLES_AVAILABLE));
    EXPECT_EQ(Last(EC_DVD_ANGLES_AVAILABLE)->Param1, 0);
    EXPECT_EQ(Last(EC_DVD_ANGLE_CHANGE)->Param2, 1);
}

TEST_F(DVDNavigatorTest, ClosingEndsASeekStuckInTheStillMenu)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    GstElement* pipeline = Pipeline();
    std::atomic<bool> returned = false;
    std::thread seek = StickASeek(pipeline, returned);
    // The clock starts only now that the seek is stuck, so it measures the closing alone.
    const auto start = std::chrono::steady_clock::now();
    // Graph and Events stay held: letting go of the navigator's interfaces and the builder has to
    // be enough to end the seek, and WaitFor still needs Events to drain.
    Control.reset();
    Info.reset();
    Builder.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Waits with a limit first, so that a seek that is still stuck is reported; the join after it
    // has none.
    EXPECT_TRUE(WaitFor([&] { return returned.load(); }));
    seek.join();
    GstState state = GST_STATE_VOID_PENDING;
    // A timeout of 0 reads the state as it is now, without waiting for a change to finish.
    gst_element_get_state(pipeline, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);
}

// The windowless DVD player clears its graph before it lets go of the navigator's interfaces:
// the graph object ends the navigator first all the same.
TEST_F(DVDNavigatorTest, TheDVDGraphEndsItsNavigatorWhileItsInterfacesAreStillHeld)
{
    QM_REQUIRE_TEST_DVD(folder);
    QStringList errors;
    auto dvdGraph = std::make_unique<TQmDVDGraph>(
        [&errors](TQmCustomGraph*, const QString& text) { errors << text; });
    // Takes the place of the builder and graph from SetUp, so that the fixture's helpers work on
    // the ones dvdGraph owns.
    Builder = dvdGraph->GetDvdGraphBuilder();
    Graph = dvdGraph->GetGraphBuilder();
    dvdGraph->RenderMedia(TestDVDItem(), false);
    ASSERT_TRUE(Builder->GetDvdInterface(Info));
    ASSERT_TRUE(Builder->GetDvdInterface(Control));
    Events = Graph->QueryInterface<IMediaEventEx>();
    ASSERT_TRUE(Graph->QueryInterface<IMediaControl>()->Run());
    GstElement* pipeline = Pipeline();
    std::atomic<bool> returned = false;
    std::thread seek = StickASeek(pipeline, returned);
    // Just the builder is let go. Control, Info, Graph and Events are still held when dvdGraph
    // goes, so the end of the navigator cannot come from their release.
    Builder.reset();
    const auto start = std::chrono::steady_clock::now();
    dvdGraph.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(WaitFor([&] { return returned.load(); }));
    seek.join();
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);
    // The interfaces still held do nothing.
    EXPECT_FALSE(Control->PlayTitle(1, DVD_CMD_FLAG_Block));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DVDNavigatorTest, TheChosenAudioStreamReachesTheSinkAcrossChapters)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    GstPad* pad = RendererPad("Audio Renderer");
    ASSERT_TRUE(pad);
    // The disc's two audio streams carry different tones, 440 Hz and 880 Hz, so the frequency at
    // the sink tells which stream is really heard, whatever the navigator reports.
    TQmToneMeter meter(pad);
    gst_object_unref(pad);
    ASSERT_TRUE(Control->PlayTitle(1, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 1; }));
    int available = 0;
    int current = -1;
    ASSERT_TRUE(Info->GetCurrentAudio(available, current));
    EXPECT_EQ(available, 2);
    EXPECT_EQ(current, 0);
    int language = 0;
    ASSERT_TRUE(Info->GetAudioLanguage(1, language));
    EXPECT_EQ(LanguageIdToCode(language), QStringLiteral("en"));
    ASSERT_TRUE(WaitFor([&] { return std::abs(meter.Frequency() - 440) < 30; }));

    // Streams count from 0, so with two available 2 is out of range, and the refused call must
    // leave the choice alone.
    EXPECT_FALSE(Control->SelectAudioStream(2, DVD_CMD_FLAG_None));
    EXPECT_TRUE(Control->SelectAudioStream(1, DVD_CMD_FLAG_None));
    // The reported choice changes at once, while the sound may still come from data on its way;
    // that is why the tone is waited for and the number is not.
    ASSERT_TRUE(Info->GetCurrentAudio(available, current));
    EXPECT_EQ(current, 1);
    ASSERT_TRUE(WaitFor([&] { return std::abs(meter.Frequency() - 880) < 30; }));
    // A chapter change makes the disc name its own stream again: the choice holds.
    ASSERT_TRUE(Control->PlayChapter(3, DVD_CMD_FLAG_Block));
    // Chapter 3 begins at 10.2 s, so at 12 s more than a second of it has played. The tone is then
    // read once, without waiting, because it has to be right already.
    ASSERT_TRUE(WaitFor([this] { return Seconds() >= 12; }));
    EXPECT_NEAR(meter.Frequency(), 880, 30);
    ASSERT_TRUE(Info->GetCurrentAudio(available, current));
    EXPECT_EQ(current, 1);
}

TEST_F(DVDNavigatorTest, SubpictureChoicesShowInThePicture)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    GstPad* pad = RendererPad("Video Renderer");
    ASSERT_TRUE(pad);
    TQmFrameGrabber grabber(pad);
    gst_object_unref(pad);
    ASSERT_TRUE(Control->PlayTitle(1, DVD_CMD_FLAG_Block));
    // The title starts with stream 0 ("fr", the yellow box) shown.
    ASSERT_TRUE(WaitFor([&] { return grabber.ShareOf(FrenchBox, Yellow) > 0.9; }));
    int available = 0;
    int current = -1;
    bool disabled = true;
    ASSERT_TRUE(Info->GetCurrentSubpicture(available, current, disabled));
    EXPECT_EQ(available, 2);
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(disabled);

    ASSERT_TRUE(Control->SetSubpictureState(false, DVD_CMD_FLAG_Block));
    // Switching subpictures off or on has to show within 3 s instead of the usual 15.
    ASSERT_TRUE(WaitFor([&] { return grabber.ShareOf(FrenchBox, Yellow) < 0.1; }, 3000));
    ASSERT_TRUE(Info->GetCurrentSubpicture(available, current, disabled));
    EXPECT_TRUE(disabled);
    ASSERT_TRUE(Control->SetSubpictureState(true, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([&] { return grabber.ShareOf(FrenchBox, Yellow) > 0.9; }, 3000));

    // The subtitle on screen stays to its end; the next one comes from the chosen stream.
    ASSERT_TRUE(Control->SelectSubpictureStream(1, DVD_CMD_FLAG_Block));
    // Stream 1 draws the cyan box in another place. The yellow one must have gone as well, or both
    // streams would be showing.
    ASSERT_TRUE(WaitFor([&] {
        return grabber.ShareOf(EnglishBox, Cyan) > 0.9 && grabber.ShareOf(FrenchBox, Yellow) < 0.1;
    }));
    ASSERT_TRUE(Info->GetCurrentSubpicture(available, current, disabled));
    EXPECT_EQ(current, 1);

    // Title 2 carries no subpictures.
    ASSERT_TRUE(Control->PlayTitle(2, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 2; }));
    ASSERT_TRUE(Info->GetCurrentSubpicture(available, current, disabled));
    EXPECT_EQ(available, 0);
}

TEST_F(DVDNavigatorTest, ResetOnStopTakesTheDiscBackToItsBeginning)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    ASSERT_TRUE(Control->PlayTitle(2, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 2; }));
    auto control = Graph->QueryInterface<IMediaControl>();
    // The option has to be on when Stop is called, and it goes off right after so that it covers
    // this stop alone.
    EXPECT_TRUE(Control->SetOption(DVD_ResetOnStop, true));
    EXPECT_TRUE(control->Stop());
    EXPECT_TRUE(Control->SetOption(DVD_ResetOnStop, false));
    // The graph is stopped here: the location must still be answered, and title 0 is the menu the
    // disc starts with.
    ASSERT_TRUE(WaitFor([this] {
        DVD_PLAYBACK_LOCATION2 location;
        return Info->GetCurrentLocation(location) && location.TitleNum == 0;
    }));
    EXPECT_TRUE(control->Run());
    ASSERT_TRUE(Control->PlayTitle(1, DVD_CMD_FLAG_Block));
    // Besides the title the time must move on, which shows that the disc really plays again after
    // the reset.
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 1 && Seconds() >= 1; }));
}

TEST_F(DVDNavigatorTest, ASeamlessTitleChangeCountsFromTheNewTitlesStart)
{
    QM_REQUIRE_TEST_DVD(folder);
    Run();
    // Title 1 goes on to title 2 by itself, without a flushing seek.
    ASSERT_TRUE(Control->PlayChapterInTitle(1, 4, DVD_CMD_FLAG_Block));
    ASSERT_TRUE(WaitFor([this] { return Location().TitleNum == 2 && Seconds() >= 1; }));
    // Title 1 is 20 s long: a count carried over the change would stand above 20 here, one that
    // starts again stands at 1 or 2.
    EXPECT_LE(Seconds(), 2);
    // One change for the jump into title 1 and one for the passage into title 2, which is reported
    // although nobody asked for it.
    ASSERT_TRUE(WaitFor([this] { return Count(EC_DVD_TITLE_CHANGE) == 2; }));
    EXPECT_EQ(Last(EC_DVD_TITLE_CHANGE)->Param1, 2);
}
