/*
 * Checks the helpers that the players are built on, mostly by calling them directly, without a
 * media file or a window. Names, volumes and colour values are compared with fixed tables, and
 * filters and pins are searched for in small graphs made on the spot. The colour mixer is tested
 * in three steps: its arithmetic, the bytes of a frame that FrameOf catches from a real pipeline,
 * and the interfaces of the element. The tests of published graphs share the user's runtime
 * folder, and one of them expects its own file to be the sole match there, so the other clears up
 * after itself.
 */
#include "engine/QmColorMixer.h"
#include "engine/QmFilterClass.h"
#include "engine/QmPlayerCommon.h"
#include "engine/QmPlayerConst.h"
#include "tests/engine/EngineTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gst/video/colorbalance.h>

#include <gtest/gtest.h>
#include <unistd.h>

// What is not known falls back to video: the number 7 and the name "Film" both do. Names are found
// regardless of case, as "dvd" shows.
TEST(MediaTypes, LookUpByTypeAndByName)
{
    EXPECT_EQ(MediaTypeToName(mtAudio), QStringLiteral("Audio"));
    EXPECT_EQ(MediaTypeToName(7), QStringLiteral("Video"));
    EXPECT_EQ(NameToMediaType(QStringLiteral("dvd")), mtDVD);
    EXPECT_EQ(NameToMediaType(QStringLiteral("Film")), mtVideo);
    EXPECT_EQ(MediaTypeNameList(), QStringLiteral("Video\r\nAudio\r\nDVD"));
}

// The way there and back loses a step: 75 becomes -646, which reads back as 74. Volumes 0 and 1
// share the bottom value -10000, and that reads back as 1.
TEST(VolumeScale, ConvertsBothWaysWithTheTablesRounding)
{
    struct TCase {
        int Volume;
        int Decibels;
        int ReadBack;
    };
    for (const TCase& c : { TCase { 0, -10000, 1 }, TCase { 1, -10000, 1 }, TCase { 75, -646, 74 },
             TCase { 90, -250, 89 }, TCase { 100, -22, 99 } }) {
        EXPECT_EQ(VolumeToDecibels(c.Volume), c.Decibels) << c.Volume;
        EXPECT_EQ(DecibelsToVolume(c.Decibels), c.ReadBack) << c.Volume;
    }
    // Values beyond the ends count as the ends: -5 as silence, and 5 above full level as 100.
    EXPECT_EQ(VolumeToDecibels(-5), -10000);
    EXPECT_EQ(DecibelsToVolume(0), 100);
    EXPECT_EQ(DecibelsToVolume(5), 100);
    // Below -10000 the remainder of a division by 10001 counts.
    EXPECT_EQ(DecibelsToVolume(-10001 - 646), 74);
}

TEST(FilterClasses, WellKnownIdentifiersStandForFixedElements)
{
    ASSERT_TRUE(InitMediaFramework());
    // The well-known identifiers are tied to their elements by a fixed table in both directions,
    // not derived from the factory name as that of videoflip is below.
    EXPECT_EQ(ClsidOfFactory(QStringLiteral("filesrc")), CLSID_AsyncReader);
    EXPECT_EQ(FactoryOfClsid(CLSID_AsyncReader), QStringLiteral("filesrc"));
    EXPECT_EQ(FactoryOfClsid(CLSID_URLReader), QStringLiteral("giosrc"));
    EXPECT_EQ(FactoryOfClsid(CLSID_OverlayMixer), QString::fromLatin1(ColorMixerFactoryName));

    const QUuid flip = ClsidOfFactory(QStringLiteral("videoflip"));
    // Other identifiers are name-based (SHA-1), so a factory has the same one in every run and a
    // stored identifier goes on naming the same element.
    EXPECT_EQ(flip.version(), QUuid::Sha1);
    EXPECT_EQ(flip, ClsidOfFactory(QStringLiteral("videoflip")));
    EXPECT_NE(flip, ClsidOfFactory(QStringLiteral("videoscale")));
    // A hash cannot be turned back into a name, so this direction depends on the factories
    // GStreamer knows.
    EXPECT_EQ(FactoryOfClsid(flip), QStringLiteral("videoflip"));
    EXPECT_EQ(MakeFilter("videoflip").GetClassID(), flip);
    // A random identifier belongs to no factory, and the answer is an empty string, not an error.
    EXPECT_TRUE(FactoryOfClsid(QUuid::createUuid()).isEmpty());
}

TEST(FilterClasses, AnElementInstalledAfterAMissIsFound)
{
    ASSERT_TRUE(InitMediaFramework());
    const QUuid late = ClsidOfFactory(QStringLiteral("qmlateelement"));
    // Asked twice before the element exists, so that a remembered miss would have its chance to
    // spoil the lookup after registration.
    EXPECT_TRUE(FactoryOfClsid(late).isEmpty());
    EXPECT_TRUE(FactoryOfClsid(late).isEmpty());
    // Without a plugin, the element is registered for this process alone, and it stays so for the
    // tests that follow. Rank NONE keeps autoplugging from choosing it.
    ASSERT_TRUE(gst_element_register(nullptr, "qmlateelement", GST_RANK_NONE, GST_TYPE_BIN));
    EXPECT_EQ(FactoryOfClsid(late), QStringLiteral("qmlateelement"));
}

TEST(RunningObjectTable, DescriptionsLeftByEndedProcessesAreRemoved)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The process number stands at the end in upper-case hexadecimal: 4242 would give "pid
    // 1092.dot".
    const auto entry = [](qint64 pid) {
        return QStringLiteral("FilterGraph 000000001234ABCD pid %1.dot")
            .arg(QString::number(pid, 16).toUpper());
    };
    // No process can have a number above the kernel's limit of 2^22.
    const QString dead = entry(0x7ffffff0);
    // A living process other than this one. Its file has to stay, so the clean-up cannot simply
    // spare its own files.
    const QString parent = entry(::getppid());
    const QString own = entry(QCoreApplication::applicationPid());
    // Fits the file pattern but carries no process number, so nothing tells that its owner has
    // ended.
    const QString other = QStringLiteral("FilterGraph notes.dot");
    for (const QString& name : { dead, parent, own, other }) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RemoveStaleGraphFiles();
    const QStringList left = QDir(folder).entryList({ QStringLiteral("FilterGraph *.dot") });
    EXPECT_FALSE(left.contains(dead));
    EXPECT_TRUE(left.contains(parent));
    EXPECT_TRUE(left.contains(own));
    EXPECT_TRUE(left.contains(other));
    // Clears the survivors too, since the next test counts the files of this pattern and expects
    // one.
    for (const QString& name : left)
        QFile::remove(folder + QLatin1Char('/') + name);
}

TEST(RunningObjectTable, PublishesTheGraphDescriptionUntilRevoked)
{
    auto graph = CreateFilterGraph();
    ASSERT_TRUE(graph);
    graph->AddFilter(MakeFilter("videotestsrc"), QStringLiteral("Test Source"));
    quint32 cookie = 0;
    // The cookie is the handle for revoking; the file name has to be found by listing the folder.
    ASSERT_TRUE(RegisterGraphInRot(graph, cookie));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QStringList entries = QDir(folder).entryList({ QStringLiteral("FilterGraph *.dot") });
    ASSERT_EQ(entries.size(), 1);
    const QString pid = QString::number(QCoreApplication::applicationPid(), 16).toUpper();
    EXPECT_TRUE(entries.front().endsWith(QStringLiteral(" pid ") + pid + QStringLiteral(".dot")))
        << entries.front().toStdString();
    QFile dot(folder + QLatin1Char('/') + entries.front());
    ASSERT_TRUE(dot.open(QIODevice::ReadOnly));
    const QByteArray text = dot.readAll();
    // The description is Graphviz text and shows the filter under the name it was added with.
    EXPECT_TRUE(text.startsWith("digraph"));
    EXPECT_TRUE(text.contains("Test Source"));

    EXPECT_TRUE(RevokeGraphFromRot(cookie));
    // The file is still open here, but exists() asks about the path, so the open handle does not
    // hide the removal.
    EXPECT_FALSE(dot.exists());
    // A cookie works once. Revoking it again returns false and does no harm.
    EXPECT_FALSE(RevokeGraphFromRot(cookie));
}

TEST(FilterSearches, FindTheLastFilterOfAClassAndOnlyFreePins)
{
    auto graph = CreateFilterGraph();
    ASSERT_TRUE(graph);
    graph->AddFilter(MakeFilter("videotestsrc"), QStringLiteral("Source"));
    graph->AddFilter(MakeFilter("videoflip"), QStringLiteral("First Flip"));
    graph->AddFilter(MakeFilter("videoflip"), QStringLiteral("Second Flip"));
    const QUuid flip = ClsidOfFactory(QStringLiteral("videoflip"));

    // The expected filter is taken from the graph's own enumeration, so the test does not depend
    // on whether that runs in the order of adding.
    QString lastFlip;
    for (const TQmFilter& filter : graph->EnumFilters()) {
        if (filter.GetClassID() == flip)
            lastFlip = filter.Name();
    }
    EXPECT_EQ(FindFilterByClsid(graph.get(), flip).Name(), lastFlip);
    // A class that is not in the graph and a null graph both give an empty filter, which tests as
    // false.
    EXPECT_FALSE(FindFilterByClsid(graph.get(), CLSID_OverlayMixer));
    EXPECT_FALSE(FindFilterByClsid(nullptr, flip));

    const TQmFilter first = graph->FindFilterByName(QStringLiteral("First Flip"));
    const TQmPin input = FindUnconnectedPin(first, PINDIR_INPUT);
    ASSERT_TRUE(input);
    ASSERT_TRUE(graph->Connect(
        FindUnconnectedPin(graph->FindFilterByName(QStringLiteral("Source")), PINDIR_OUTPUT),
        input));
    // The one input is taken now, so the search finds nothing, while the output of the same filter
    // is still free.
    EXPECT_FALSE(FindUnconnectedPin(first, PINDIR_INPUT));
    EXPECT_EQ(FindUnconnectedPin(first, PINDIR_OUTPUT).Name(), QStringLiteral("src"));
}

TEST(FilterGraphNames, ATakenNameGetsANumber)
{
    auto graph = CreateFilterGraph();
    ASSERT_TRUE(graph);
    ASSERT_TRUE(graph->AddFilter(MakeFilter("identity"), QStringLiteral("Filter")));
    // Adding under a taken name succeeds. The newcomer is renamed to "Filter 0001" and the first
    // keeps its name.
    ASSERT_TRUE(graph->AddFilter(MakeFilter("identity"), QStringLiteral("Filter")));
    EXPECT_TRUE(graph->FindFilterByName(QStringLiteral("Filter")));
    EXPECT_TRUE(graph->FindFilterByName(QStringLiteral("Filter 0001")));
    // Names are compared with their case.
    EXPECT_FALSE(graph->FindFilterByName(QStringLiteral("filter")));
}

// Brightness has its neutral point at 750, not in the middle: 375 gives (375 - 750) / 750 = -0.5,
// and 10000 gives 1. Contrast and saturation are divided by 10000, hue by 180. Gamma stretches
// 1..500 over 1..10, so 250 gives 1 + 249 * 9 / 499 = 5.491.
TEST(ColorMixer, MapsDirectDrawUnitsOntoBalanceAndGamma)
{
    struct TCase {
        int Values[5];
        TQmColorLevels Levels;
    };
    const TCase cases[] = {
        { { 750, 10000, 0, 10000, 1 }, { 0, 1, 0, 1, 1 } },
        { { 0, 0, -180, 0, 500 }, { -1, 0, -1, 0, 10 } },
        { { 10000, 20000, 180, 20000, 1 }, { 1, 2, 1, 2, 1 } },
        { { 375, 5000, 90, 15000, 250 }, { -0.5, 0.5, 0.5, 1.5, 5.491 } },
        { { 20000, -1, 999, 30000, 0 }, { 1, 0, 1, 2, 1 } }, // clamped
    };
    for (const TCase& c : cases) {
        const TQmColorLevels l
            = ColorLevelsOf(c.Values[0], c.Values[1], c.Values[2], c.Values[3], c.Values[4]);
        EXPECT_DOUBLE_EQ(l.Brightness, c.Levels.Brightness) << c.Values[0];
        EXPECT_DOUBLE_EQ(l.Contrast, c.Levels.Contrast) << c.Values[1];
        EXPECT_DOUBLE_EQ(l.Hue, c.Levels.Hue) << c.Values[2];
        EXPECT_DOUBLE_EQ(l.Saturation, c.Levels.Saturation) << c.Values[3];
        // The expected gamma is rounded to three places, hence the tolerance.
        EXPECT_NEAR(l.Gamma, c.Levels.Gamma, 0.01) << c.Values[4];
    }
}

namespace {

// The bytes of the one I420 frame that pipeline (ending in a fakesink named "out") produces.
QByteArray FrameOf(const char* description)
{
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description, &error);
    if (!pipeline) {
        ADD_FAILURE() << (error ? error->message : "") << description;
        g_clear_error(&error);
        return {};
    }
    QByteArray frame;
    // Both this and the pad come with a reference of their own, given back at the end.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    // The probe runs on the streaming thread and copies the bytes, because the mapping ends with
    // the unmap. It has to be in place before the pipeline plays, or the single frame could pass
    // unseen.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            GstMapInfo map;
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                *static_cast<QByteArray*>(data)
                    = QByteArray(reinterpret_cast<const char*>(map.data), map.size);
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        },
        &frame, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Returns null when ten seconds pass without either message, which is why the message is
    // tested before its type is read.
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS) << description;
    if (done)
        gst_message_unref(done);
    gst_object_unref(bus);
    // Stops the streaming thread, so nothing writes to the frame any more when it is returned.
    // GStreamer also wants an element in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pad);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frame;
}

// Width and height have to agree with the caps in QM_TEST_SOURCE, which spell them out again.
constexpr int FrameWidth = 64;
constexpr int FrameHeight = 48;
// Ends in a link, and the compiler joins it with the literal that follows, so a test has to
// continue with an element.
#define QM_TEST_SOURCE                                                                             \
    "videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,format=I420,width=64,height=48 ! "

} // namespace

TEST(ColorMixer, LeavesThePictureUnchangedAtItsDefaults)
{
    ASSERT_TRUE(InitMediaFramework());
    const QByteArray plain = FrameOf(QM_TEST_SOURCE "fakesink name=out");
    const QByteArray mixed = FrameOf(QM_TEST_SOURCE "qmcolormixer ! fakesink name=out");
    // Two empty frames would compare equal, so a pipeline that delivered nothing must not pass.
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(mixed, plain);
}

TEST(ColorMixer, ZeroSaturationTakesAllColourOut)
{
    ASSERT_TRUE(InitMediaFramework());
    const QByteArray grey = FrameOf(QM_TEST_SOURCE "qmcolormixer saturation=0 ! fakesink name=out");
    // I420 stores the brightness plane first and then two colour planes of a quarter its size: 64
    // * 48 = 3072 bytes, 4608 in all. The loop covers the colour bytes, where 128 means no colour
    // and one step is left for rounding.
    const int luma = FrameWidth * FrameHeight;
    ASSERT_EQ(grey.size(), luma * 3 / 2);
    for (int i = luma; i < grey.size(); ++i)
        ASSERT_NEAR(static_cast<unsigned char>(grey[i]), 128, 1) << i;
}

TEST(ColorMixer, AnswersColorBalanceAndTheMixerPinConfig)
{
    ASSERT_TRUE(InitMediaFramework());
    const TQmFilter mixer = MakeFilter(ColorMixerFactoryName);
    ASSERT_TRUE(mixer);
    ASSERT_TRUE(GST_IS_COLOR_BALANCE(mixer.Element()));
    auto* balance = GST_COLOR_BALANCE(mixer.Element());
    QStringList channels;
    // The list belongs to the element and is not freed here.
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        // Reads the ranges and the current values together, so a fresh mixer also shows its
        // defaults, in the units that ColorLevelsOf takes.
        channels << QStringLiteral("%1 %2..%3 = %4")
                        .arg(QString::fromUtf8(channel->label))
                        .arg(channel->min_value)
                        .arg(channel->max_value)
                        .arg(gst_color_balance_get_value(balance, channel));
    }
    EXPECT_EQ(channels,
        QStringList({ QStringLiteral("BRIGHTNESS 0..10000 = 750"),
            QStringLiteral("CONTRAST 0..20000 = 10000"), QStringLiteral("HUE -180..180 = 0"),
            QStringLiteral("SATURATION 0..20000 = 10000"), QStringLiteral("GAMMA 1..500 = 1") }));

    auto config = MixerPinConfigOf(mixer);
    ASSERT_TRUE(config);
    TDDColorControl written;
    written.dwFlags = 111;
    written.lBrightness = 5000;
    written.lContrast = 12000;
    written.lHue = -30;
    written.lSaturation = 8000;
    // Written along with the rest, but not compared after reading back.
    written.lSharpness = 77;
    written.lGamma = 40;
    written.lColorEnable = 1;
    EXPECT_TRUE(config->SetOverlaySurfaceColorControls(written));

    TDDColorControl read;
    read.dwFlags = 255;
    EXPECT_TRUE(config->GetOverlaySurfaceColorControls(read));
    EXPECT_EQ(read.lBrightness, 5000);
    EXPECT_EQ(read.lContrast, 12000);
    EXPECT_EQ(read.lHue, -30);
    EXPECT_EQ(read.lSaturation, 8000);
    EXPECT_EQ(read.lGamma, 40);
    EXPECT_EQ(read.lColorEnable, 1);
    // The values set through the pin config arrive in the element's own property, so both ways
    // work on one state.
    gint brightness = 0;
    g_object_get(mixer.Element(), "brightness", &brightness, nullptr);
    EXPECT_EQ(brightness, 5000);

    // An element that adjusts colours but is not the mixer has no such config.
    EXPECT_FALSE(MixerPinConfigOf(MakeFilter("videobalance")));
}
