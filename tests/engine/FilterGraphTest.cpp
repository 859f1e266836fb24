// The graph object on real clips: what RenderFile builds, where user filters end up, seeking,
// events, and the colour mixer surgeries.

#include "engine/QmColorMixer.h"
#include "engine/QmGstPtr.h"
#include "engine/QmPlayerCommon.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HttpFileServer.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gst/base/gstbasetransform.h>

#include <gtest/gtest.h>

namespace {

// Milliseconds. The waits end as soon as their condition holds, so the generous limit costs time
// only when a test fails.
constexpr int Timeout = 15000;

// GTEST_SKIP returns from the enclosing function, so this belongs in the test body itself, before
// anything uses the clip. It checks the two decoders first, then declares the variable with the
// clip's path.
#define QM_REQUIRE_VIDEO_CLIP(variable)                                                            \
    QM_REQUIRE_DECODER("video/x-h264, stream-format=avc, alignment=au");                           \
    QM_REQUIRE_DECODER("audio/mpeg, mpegversion=4, stream-format=raw");                            \
    QM_REQUIRE_CLIP(variable, QmMediaFixtures::VideoWithAudio())

// Gives each test a graph of its own and a receiver for its notifications. The receiver is not
// connected until a test, or PlayToEnd, passes it to SetNotifyWindow.
class FilterGraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        Graph = CreateFilterGraph();
        ASSERT_TRUE(Graph);
    }

    // Plays to the end and waits for the completion event.
    void PlayToEnd()
    {
        auto events = Graph->QueryInterface<IMediaEventEx>();
        // Set before Run, so that the end of a very short remainder cannot come before there is a
        // receiver. 42 is an arbitrary value that comes back as LastParam with the notification.
        events->SetNotifyWindow(&Receiver, TQmNotifyReceiver::Message, 42);
        ASSERT_TRUE(Graph->QueryInterface<IMediaControl>()->Run());
        // qWaitFor keeps the event loop turning, and without that the notification posted to this
        // thread would not be delivered. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Receiver.Count > 0; }, Timeout));
        int code = 0;
        int param1 = -1;
        int param2 = -1;
        // The first event in the queue has to be the completion: an error queued earlier would be
        // taken here instead and fail the comparison.
        ASSERT_TRUE(events->GetEvent(code, param1, param2));
        EXPECT_EQ(code, EC_COMPLETE);
    }

    std::shared_ptr<IGraphBuilder> Graph;
    TQmNotifyReceiver Receiver;
};

} // namespace

TEST_F(FilterGraphTest, RendersEachStreamToARendererOfItsKind)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    ASSERT_TRUE(Graph->RenderFile(clip));
    const TQmFilter video = Graph->FindFilterByName(QStringLiteral("Video Renderer"));
    const TQmFilter audio = Graph->FindFilterByName(QStringLiteral("Audio Renderer"));
    ASSERT_TRUE(video);
    ASSERT_TRUE(audio);
    const TQmFilter overlay = Graph->FindFilterByName(QStringLiteral("Subtitle Overlay"));
    // The renderer's first pin is its input, so its peer is whatever feeds it.
    EXPECT_EQ(PeerFilterName(video.EnumPins().front()), QStringLiteral("Subtitle Overlay"));
    // With no user filter in between, the overlay is fed by the filter that carries the file's own
    // name.
    EXPECT_EQ(PeerFilterName(PinNamed(overlay, "video_sink")),
        QStringLiteral("video-640x480-25fps-3s.mp4"));
    // No wait here: RenderFile is expected to return with the graph already prerolled.
    EXPECT_EQ(StateOf(video), GST_STATE_PAUSED);

    auto basicVideo = Graph->QueryInterface<IBasicVideo2>();
    int width = 0;
    int height = 0;
    EXPECT_TRUE(basicVideo->get_VideoWidth(width) && basicVideo->get_VideoHeight(height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    auto seeking = Graph->QueryInterface<IMediaSeeking>();
    ASSERT_TRUE(seeking->IsFormatSupported(TIME_FORMAT_FRAME));
    qint64 frames = 0;
    // Media time counts in units of 100 ns, so 1000000000 is 100 s, and 100 s at 25 frames per
    // second is 2500 frames.
    ASSERT_TRUE(
        seeking->ConvertTimeFormat(frames, TIME_FORMAT_FRAME, 1000000000, TIME_FORMAT_MEDIA_TIME));
    EXPECT_EQ(frames, 2500);
    qint64 duration = 0;
    ASSERT_TRUE(seeking->GetDuration(duration));
    // 3 s is 30000000 units; the tolerance of 10000 units is 1 ms.
    EXPECT_NEAR(duration, 30000000, 10000); // 100 ns units
    ASSERT_TRUE(seeking->SetTimeFormat(TIME_FORMAT_FRAME));
    EXPECT_TRUE(seeking->IsUsingTimeFormat(TIME_FORMAT_FRAME));
    ASSERT_TRUE(seeking->GetDuration(duration));
    // The same duration in the new format: 3 s at 25 frames per second is 75 frames.
    EXPECT_EQ(duration, 75);
}

TEST_F(FilterGraphTest, SeeksToAFrame)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    ASSERT_TRUE(Graph->RenderFile(clip));
    auto seeking = Graph->QueryInterface<IMediaSeeking>();
    ASSERT_TRUE(seeking->SetTimeFormat(TIME_FORMAT_FRAME));
    // Frame 50 lies at 2 s. The position must read 50 at once, while the seek may still be under
    // way, and again when the renderer has prerolled the new frame.
    ASSERT_TRUE(seeking->SetPositions(50));
    qint64 position = -1;
    EXPECT_TRUE(seeking->GetCurrentPosition(position));
    EXPECT_EQ(position, 50);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return StateOf(Graph->FindFilterByName(QStringLiteral("Video Renderer")))
                == GST_STATE_PAUSED;
        },
        Timeout));
    // Reset, so that the 50 from the first reading cannot pass for a second one.
    position = -1;
    ASSERT_TRUE(seeking->GetCurrentPosition(position));
    EXPECT_EQ(position, 50);
}

TEST_F(FilterGraphTest, AudioOnlyFileGetsNoVideoRenderer)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    ASSERT_TRUE(Graph->RenderFile(tone));
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("Audio Renderer")));
    EXPECT_FALSE(Graph->FindFilterByName(QStringLiteral("Video Renderer")));
    // Without video there is no frame rate to count by, so the frame format is refused, and the
    // video interfaces below fail instead of returning made-up values.
    EXPECT_FALSE(Graph->QueryInterface<IMediaSeeking>()->IsFormatSupported(TIME_FORMAT_FRAME));
    int width = 0;
    EXPECT_FALSE(Graph->QueryInterface<IBasicVideo2>()->get_VideoWidth(width));
    EXPECT_FALSE(Graph->QueryInterface<IVideoWindow>()->put_Visible(true));
    // Starts at a value the test does not set, so the getter has to write it. Volumes are in
    // hundredths of a decibel: -2500 is -25 dB.
    int volume = 1;
    auto audio = Graph->QueryInterface<IBasicAudio>();
    EXPECT_TRUE(audio->put_Volume(-2500));
    EXPECT_TRUE(audio->get_Volume(volume));
    EXPECT_EQ(volume, -2500);
}

TEST_F(FilterGraphTest, UserFiltersOnRawStreamsSitBeforeTheirRenderers)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    // User filters are added before RenderFile, which then has to find them a place in the stream
    // they can handle.
    Graph->AddFilter(MakeFilter("videoflip"), QStringLiteral("Flip"));
    Graph->AddFilter(MakeFilter("audioamplify"), QStringLiteral("Amplify"));
    ASSERT_TRUE(Graph->RenderFile(clip));

    const TQmFilter flip = Graph->FindFilterByName(QStringLiteral("Flip"));
    EXPECT_EQ(PeerPastSubtitleOverlay(PinNamed(flip, "src")), QStringLiteral("Video Renderer"));
    // The converter stands ahead of the user's filter, where it can bring the decoded picture into
    // a format the filter takes.
    EXPECT_EQ(PeerFilterName(PinNamed(flip, "sink")), QStringLiteral("Video Converter"));
    const TQmFilter amplify = Graph->FindFilterByName(QStringLiteral("Amplify"));
    EXPECT_EQ(PeerFilterName(PinNamed(amplify, "src")), QStringLiteral("Audio Renderer"));
    // A filter that was linked but left behind in another state would block the stream, so its
    // state is checked as well as its links.
    EXPECT_EQ(StateOf(flip), GST_STATE_PAUSED);
    PlayToEnd();
}

TEST_F(FilterGraphTest, UnusedUserFiltersTakeNoPart)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    // A video filter with no video to work on, and a source nothing reads from: neither may
    // stall the graph or break it.
    Graph->AddFilter(MakeFilter("videoflip"), QStringLiteral("Flip"));
    Graph->AddFilter(MakeFilter("audiotestsrc"), QStringLiteral("Other Source"));
    ASSERT_TRUE(Graph->RenderFile(tone));
    // Both have to stay in the NULL state. A filter that followed the graph to PAUSED without data
    // would not preroll, and the graph would wait for it.
    EXPECT_EQ(StateOf(Graph->FindFilterByName(QStringLiteral("Flip"))), GST_STATE_NULL);
    EXPECT_EQ(StateOf(Graph->FindFilterByName(QStringLiteral("Other Source"))), GST_STATE_NULL);
    auto seeking = Graph->QueryInterface<IMediaSeeking>();
    ASSERT_TRUE(seeking->SetPositions(95000000)); // 9.5 s of 10
    PlayToEnd();
}

TEST_F(FilterGraphTest, UserDecoderIsUsedForItsStream)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    // Asked for by name, because QM_REQUIRE_DECODER is satisfied by a different H.264 decoder too.
    if (!HasElement("avdec_h264"))
        GTEST_SKIP() << "avdec_h264 missing";
    Graph->AddFilter(MakeFilter("avdec_h264"), QStringLiteral("My Decoder"));
    ASSERT_TRUE(Graph->RenderFile(clip));
    const TQmFilter decoder = Graph->FindFilterByName(QStringLiteral("My Decoder"));
    // The user's decoder is linked straight to the filter that carries the file's name, so it
    // receives the stream still encoded, and its output goes on towards the renderer.
    EXPECT_EQ(
        PeerFilterName(PinNamed(decoder, "sink")), QStringLiteral("video-640x480-25fps-3s.mp4"));
    EXPECT_EQ(PeerPastSubtitleOverlay(PinNamed(decoder, "src")), QStringLiteral("Video Renderer"));
    PlayToEnd();
}

TEST_F(FilterGraphTest, OfDecodersOfTheSameRankOneOutsideLibavIsPlugged)
{
    // MP3's: mpg123's and libav's rank alike, and autoplugging alone takes libav's by its name.
    TQmGstPtr<GstPluginFeature> mpg123(
        gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec"));
    TQmGstPtr<GstPluginFeature> libav(gst_registry_lookup_feature(gst_registry_get(), "avdec_mp3"));
    // With different ranks the higher one would win on its own and the choice tested here would
    // not arise.
    if (!mpg123 || !libav
        || gst_plugin_feature_get_rank(mpg123.get()) != gst_plugin_feature_get_rank(libav.get()))
        GTEST_SKIP() << "mpg123audiodec and avdec_mp3 of the same rank are needed";
    QM_REQUIRE_CLIP(mp3,
        QmMediaFixtures::Clip(QStringLiteral("tone-1s.mp3"),
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-c:a"),
                QStringLiteral("libmp3lame"), QStringLiteral("-f"), QStringLiteral("mp3") }));
    ASSERT_TRUE(Graph->RenderFile(mp3));
    QStringList plugged;
    // The parent of the renderer's element is the bin that holds the graph's filters. Searching it
    // at any depth also finds the decoder that was plugged inside a nested bin.
    for (GstElement* element : ElementsIn(GST_BIN(GST_OBJECT_PARENT(
             Graph->FindFilterByName(QStringLiteral("Audio Renderer")).Element())))) {
        // Notes plugin and factory, as in "libav/avdec_mp3", so that the checks below can match on
        // either half. An element without a factory is passed over.
        if (GstElementFactory* factory = gst_element_get_factory(element))
            plugged << QString::fromUtf8(
                           gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory)))
                    + QLatin1Char('/') + QString::fromUtf8(GST_OBJECT_NAME(factory));
    }
    EXPECT_TRUE(plugged.filter(QStringLiteral("/mpg123audiodec")).size() == 1)
        << plugged.join(u' ').toStdString();
    // The pattern is anchored at the plugin's name, so it catches whatever libav supplies, not
    // just its MP3 decoder.
    EXPECT_TRUE(plugged.filter(QRegularExpression(QStringLiteral("^libav/"))).isEmpty())
        << plugged.join(u' ').toStdString();
    PlayToEnd();
}

TEST_F(FilterGraphTest, AFileSourceInTheGraphReadsTheFile)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    // Added before the render, which must then read through this source instead of making one of
    // its own.
    const TQmFilter source = Graph->AddSourceFilter(clip, QStringLiteral("File Source"));
    ASSERT_TRUE(source);
    ASSERT_TRUE(Graph->RenderFile(clip));
    // With a source already in the graph, what follows it is a filter named "Decoder"; compare the
    // file's own name in the tests without one.
    EXPECT_EQ(PeerFilterName(PinNamed(source, "src")), QStringLiteral("Decoder"));
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("Video Renderer")));
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("Audio Renderer")));
}

TEST_F(FilterGraphTest, BadInputsFailWithNothingLeftRunning)
{
    QM_REQUIRE_CLIP(random, QmMediaFixtures::RandomBytes());
    QM_REQUIRE_CLIP(truncated, QmMediaFixtures::TruncatedMp4());
    QM_REQUIRE_CLIP(undecodable, QmMediaFixtures::Undecodable());
    // Needs no clip of its own, as the point is that nothing exists at this path.
    const QString missing = QmMediaFixtures::AudioTone() + QStringLiteral(".missing");
    for (const QString& file : { missing, random, truncated, undecodable }) {
        // A new graph for each file, so that what one failure leaves cannot influence the next.
        auto graph = CreateFilterGraph();
        EXPECT_FALSE(graph->RenderFile(file)) << file.toStdString();
        // Whatever filters remain after the failure must be back in the NULL state, in which a
        // GStreamer element holds no device and runs no streaming thread.
        for (const TQmFilter& filter : graph->EnumFilters())
            EXPECT_EQ(StateOf(filter), GST_STATE_NULL) << filter.Name().toStdString();
    }
}

TEST_F(FilterGraphTest, ADemuxerThatFailsAsItIsPluggedFailsTheRenderAtOnce)
{
    // The MP4 demuxer fails at once on a file without its index; now and then its error comes
    // while decodebin still plugs it and is dropped, and only the stopped thread tells.
    QM_REQUIRE_CLIP(truncated, QmMediaFixtures::TruncatedMp4());
    // The dropped error depends on the timing of threads, so one attempt would prove little;
    // thirty make it likely to occur.
    for (int attempt = 0; attempt < 30; ++attempt) {
        SCOPED_TRACE(attempt);
        auto graph = CreateFilterGraph();
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(graph->RenderFile(truncated));
        // The cause matters as much as the failure: a render that merely ran out of time would not
        // show that the file is damaged.
        EXPECT_EQ(graph->GetRenderError().Fault, rfDamaged);
        // Far less than the time a slow file may take to preroll.
        ASSERT_LT(timer.elapsed(), 5000);
    }
}

TEST_F(FilterGraphTest, TheGuiThreadGoesOnWhileAFileIsOpened)
{
    // The file comes from this (GUI) thread: the graph prerolls only if the thread goes on
    // handling events while RenderFile waits.
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    QmHttpFileServer server(tone, QStringLiteral("audio/x-wav"));
    bool answered = false;
    // Set before RenderFile, as the request arrives while that call is still waiting.
    server.OnRequest = [&] { answered = true; };
    ASSERT_TRUE(Graph->RenderFile(server.Url()));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(Graph->FindFilterByName(QStringLiteral("Audio Renderer")));
}

TEST_F(FilterGraphTest, EveryQueuedEventGetsOneNotificationOnTheGuiThread)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    ASSERT_TRUE(Graph->RenderFile(tone));
    auto seeking = Graph->QueryInterface<IMediaSeeking>();
    // 9.8 s of the 10 s tone, which leaves about 0.2 s to play.
    ASSERT_TRUE(seeking->SetPositions(98000000));
    PlayToEnd();
    EXPECT_EQ(Receiver.LastParam, 42u);
    EXPECT_FALSE(Receiver.OffGuiThread);
    int code = 0;
    int param1 = 0;
    int param2 = 0;
    // PlayToEnd took one event for its one notification, so the queue must now be empty.
    EXPECT_FALSE(Graph->QueryInterface<IMediaEventEx>()->GetEvent(code, param1, param2));

    // With notifications off, events still queue.
    auto events = Graph->QueryInterface<IMediaEventEx>();
    events->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
    // The stream stands at its end after PlayToEnd; going back to 9.8 s lets it complete a second
    // time.
    ASSERT_TRUE(seeking->SetPositions(98000000));
    Graph->QueryInterface<IMediaControl>()->Run();
    // GetEvent serves as the condition itself: it fails while the queue is empty and, once it
    // succeeds, has filled in the code that is checked next.
    EXPECT_TRUE(QTest::qWaitFor([&] { return events->GetEvent(code, param1, param2); }, Timeout));
    EXPECT_EQ(code, EC_COMPLETE);
    // Still the one from PlayToEnd: the second completion was queued without a notification.
    EXPECT_EQ(Receiver.Count, 1);
}

TEST_F(FilterGraphTest, AnErrorWhileAnEditPrerollsArrivesAsAnEvent)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    ASSERT_TRUE(Graph->RenderFile(clip));
    auto events = Graph->QueryInterface<IMediaEventEx>();
    // Connected after the render and before the edit, so that what the receiver counts comes from
    // the edit.
    events->SetNotifyWindow(&Receiver, TQmNotifyReceiver::Message, 42);
    // A filter that fails the stream at once, put in where a colour mixer would go.
    const TQmFilter failing = MakeFilter("identity");
    // The identity element passes buffers on unchanged and, with error-after at 1, posts an error
    // at the first.
    g_object_set(failing.Element(), "error-after", 1, nullptr);
    ASSERT_TRUE(Graph->AddFilter(failing, QStringLiteral("Failing Filter")));
    // The insertion has to report the failure to its caller, and the same error must also reach
    // the event queue.
    EXPECT_FALSE(InsertOverlayMixer(
        failing, Graph->FindFilterByName(QStringLiteral("Video Renderer")), Graph.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Receiver.Count > 0; }, Timeout));
    int code = 0;
    int param1 = 0;
    int param2 = 0;
    ASSERT_TRUE(events->GetEvent(code, param1, param2));
    EXPECT_EQ(code, EC_ERRORABORT);
}

TEST_F(FilterGraphTest, WithoutAColourMixerAFrameIsConvertedAtMostOnce)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    ASSERT_TRUE(Graph->RenderFile(clip));
    int converting = 0;
    for (GstElement* element : ElementsIn(GST_BIN(GST_OBJECT_PARENT(
             Graph->FindFilterByName(QStringLiteral("Video Renderer")).Element())))) {
        // The name is compared before the cast below, because the bin also holds elements that are
        // not base transforms.
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_str_equal(gst_plugin_feature_get_name(factory), "videoconvert")
            && !gst_base_transform_is_passthrough(GST_BASE_TRANSFORM(element)))
            ++converting;
    }
    // Converters in passthrough hand frames on untouched and are not counted, so several may stand
    // in the chain as long as one at most does any work.
    EXPECT_LE(converting, 1);
}

TEST_F(FilterGraphTest, ColourMixerGoesIntoARenderedGraphAndOutAgain)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    ASSERT_TRUE(Graph->RenderFile(clip));
    // The baseline for the checks below: the graph has no mixer to configure until one is
    // inserted, and none again after its removal.
    EXPECT_FALSE(GetMixerPinConfig(Graph.get()));
    const TQmFilter mixer = MakeFilter(ColorMixerFactoryName);
    ASSERT_TRUE(Graph->AddFilter(mixer, QStringLiteral("Overlay Mixer")));
    ASSERT_TRUE(InsertOverlayMixer(
        mixer, Graph->FindFilterByName(QStringLiteral("Video Renderer")), Graph.get()));
    // Put in after the render, the mixer is linked directly to the renderer, with the converter
    // ahead of it. A filter added before the render sits ahead of the subtitle overlay instead.
    EXPECT_EQ(PeerFilterName(PinNamed(mixer, "src")), QStringLiteral("Video Renderer"));
    EXPECT_EQ(PeerFilterName(PinNamed(mixer, "sink")), QStringLiteral("Video Converter"));
    EXPECT_TRUE(GetMixerPinConfig(Graph.get()));
    // The graph was paused when the mixer went in, so the mixer must have reached the same state
    // by the time the insertion returns.
    EXPECT_EQ(StateOf(mixer), GST_STATE_PAUSED);

    ASSERT_TRUE(RemoveOverlayMixer(mixer, Graph.get()));
    EXPECT_FALSE(Graph->FindFilterByName(QStringLiteral("Overlay Mixer")));
    EXPECT_FALSE(GetMixerPinConfig(Graph.get()));
    // The converter that stood before the mixer now feeds the renderer.
    EXPECT_EQ(PeerFilterName(
                  Graph->FindFilterByName(QStringLiteral("Video Renderer")).EnumPins().front()),
        QStringLiteral("Video Converter"));
    // Plays the graph after the surgery, as links that look right may still carry no data.
    PlayToEnd();
}

TEST_F(FilterGraphTest, AStreamErrorDuringPlaybackArrivesAsAnEvent)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    // A filter that fails its stream after a few buffers, well after the first frame.
    const TQmFilter failing = MakeFilter("identity");
    // Twenty buffers are more than the preroll needs, so RenderFile succeeds and the error falls
    // into playback.
    g_object_set(failing.Element(), "error-after", 20, nullptr);
    Graph->AddFilter(failing, QStringLiteral("Failing Filter"));
    ASSERT_TRUE(Graph->RenderFile(clip));
    auto events = Graph->QueryInterface<IMediaEventEx>();
    events->SetNotifyWindow(&Receiver, TQmNotifyReceiver::Message, 42);
    ASSERT_TRUE(Graph->QueryInterface<IMediaControl>()->Run());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Receiver.Count > 0; }, Timeout));
    int code = 0;
    int param1 = 0;
    int param2 = 0;
    ASSERT_TRUE(events->GetEvent(code, param1, param2));
    EXPECT_EQ(code, EC_ERRORABORT);
    // The first parameter of an abort carries the error's code.
    EXPECT_EQ(param1, E_FAIL);
    EXPECT_FALSE(Receiver.OffGuiThread);
}
