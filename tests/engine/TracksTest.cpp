// A file's audio and subtitle tracks: subtitle files found beside a video, SSA scripts read as
// SubRip, the legacy code page, and on a real Matroska clip the listed streams, the audio
// switch as heard at the sink and subtitle files added to a playing graph.

#include "engine/QmMedia.h"
#include "engine/QmSubtitleFiles.h"
#include "engine/QmTracks.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// The limit in milliseconds for a single wait. qWaitFor returns as soon as its condition holds, so
// a long limit costs time only in a run that is failing anyway.
constexpr int Timeout = 15000;

// ASSERT_TRUE leaves only this helper, so a file that cannot be opened is recorded as a failure
// while the calling test goes on. The file is closed when the QFile goes out of scope, so a caller
// can read the bytes as soon as Write returns.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One cue over the first ten seconds. It also serves as filler where only the name of a file
// matters.
const QByteArray SubRip = "1\n00:00:00,000 --> 00:00:10,000\nHELLO\n";

TEST(SubtitleFilesTest, FilesBesideTheVideoWithItsBaseNameAreFound)
{
    QTemporaryDir dir;
    // Each decoy misses on one point: movie2.srt starts with the base name but has no dot after
    // it, other.srt has another base, and movie.txt and movie.mkv.idx end in an extension that is
    // not taken.
    for (const char* name : { "movie.mkv", "movie.srt", "movie.en.srt", "movie.German.ASS",
             "movie.vtt", "movie.sub", "movie.txt", "movie2.srt", "other.srt", "movie.mkv.idx" })
        Write(dir.filePath(QLatin1String(name)), SubRip);
    QStringList names;
    for (const QString& file : FindSubtitleFiles(dir.filePath(QStringLiteral("movie.mkv"))))
        names << QFileInfo(file).fileName();
    // The order is case-sensitive, so the capital G of German comes before the e of en. The
    // extension is matched in either case, as .ASS shows.
    EXPECT_EQ(names,
        QStringList({ "movie.German.ASS", "movie.en.srt", "movie.srt", "movie.sub", "movie.vtt" }));
    EXPECT_TRUE(FindSubtitleFiles(dir.filePath(QStringLiteral("missing.mkv"))).isEmpty());
    EXPECT_TRUE(FindSubtitleFiles(QStringLiteral("http://example.com/movie.mkv")).isEmpty());
    // A file URL must lead to the same five files as the plain path, while the http address above
    // yields none.
    EXPECT_EQ(
        FindSubtitleFiles(QUrl::fromLocalFile(dir.filePath("movie.mkv")).toString()).size(), 5);

    // Only the part before the extension is looked at. Codes such as en and ger stay as written, a
    // language name such as German becomes its code de, and a part that is no language, as in
    // my.movie.srt, gives an empty string.
    const struct {
        const char* File;
        const char* Language;
    } languages[] = { { "movie.en.srt", "en" }, { "movie.ger.srt", "ger" },
        { "movie.German.ass", "de" }, { "movie.srt", "" }, { "my.movie.srt", "" } };
    for (const auto& l : languages)
        EXPECT_EQ(SubtitleFileLanguage(QLatin1String(l.File)), QLatin1String(l.Language)) << l.File;
}

TEST(SubtitleFilesTest, TheLegacyCodePageFollowsTheLanguage)
{
    // The two Chinese rows show that the language alone does not decide: zh_TW and zh_CN need
    // different encodings, so the whole locale has to be passed in.
    const struct {
        const char* Locale;
        const char* Encoding;
    } cases[] = { { "ru_RU", "WINDOWS-1251" }, { "pl_PL", "WINDOWS-1250" },
        { "de_DE", "WINDOWS-1252" }, { "en_US", "WINDOWS-1252" }, { "el_GR", "WINDOWS-1253" },
        { "zh_TW", "BIG5" }, { "zh_CN", "GB18030" }, { "ja_JP", "SHIFT_JIS" } };
    for (const auto& c : cases)
        EXPECT_EQ(
            LegacySubtitleEncoding(QLocale(QLatin1String(c.Locale))), QLatin1String(c.Encoding))
            << c.Locale;
}

TEST(SubtitleFilesTest, SsaDialogueBecomesSubRipInTimeOrder)
{
    // The later dialogue stands first, so the result has to be sorted by start time. Text is the
    // last column of the Format line, which is why the comma in "Second, with comma" belongs to
    // the text and does not split it. The Comment line and the dialogue with an unreadable start
    // must both disappear without ending the conversion.
    const QByteArray script = "[Script Info]\r\nTitle: x\r\n\r\n[V4+ Styles]\r\n"
                              "Format: Name, Fontname\r\nStyle: Default,Arial\r\n\r\n"
                              "[Events]\r\n"
                              "Format: Layer, Start, End, Style, Text\r\n"
                              "Dialogue: 0,0:00:05.50,0:00:07.00,Default,{\\i1}Second,"
                              " with comma{\\i0}\r\n"
                              "Comment: 0,0:00:00.00,0:00:01.00,Default,not shown\r\n"
                              "Dialogue: 0,0:00:01.00,0:00:02.25,Default,First\\Nline\\hend\r\n"
                              "Dialogue: 0,broken,0:00:02.25,Default,Dropped\r\n";
    // SSA writes hundredths of a second and SubRip thousandths, so 05.50 becomes 05,500. The
    // braces with their style codes are dropped, \N becomes a line break and \h a space.
    EXPECT_EQ(SsaToSubRip(script),
        QByteArray("1\n00:00:01,000 --> 00:00:02,250\nFirst\nline end\n\n"
                   "2\n00:00:05,500 --> 00:00:07,000\nSecond, with comma\n\n"));
    // A script without a dialogue and bytes that are no script both give an empty result rather
    // than an empty cue.
    EXPECT_TRUE(SsaToSubRip("[Events]\nFormat: Start, End, Text\n").isEmpty());
    EXPECT_TRUE(SsaToSubRip(QByteArray(100, '\xff')).isEmpty());
}

// Times come from the file as numbers of any size: past what SubRip's two digits of hours can
// write, a dialogue is left out (its sums once overflowed).
TEST(SubtitleFilesTest, SsaTimesOutOfRangeAreLeftOut)
{
    // The hours value is the largest signed 64-bit number. The minutes value times 60 is
    // 9223372036854775800, which still fits 64 bits as seconds but no longer as milliseconds, so a
    // check made only after the seconds would come too late. The values 1e300, nan and inf can all
    // be read as floating-point numbers and have to be turned away by range.
    const QByteArray script = "[Events]\n"
                              "Format: Start, End, Text\n"
                              "Dialogue: 99:59:59.00,99:59:59.99,Last\n"
                              "Dialogue: 0:00:01.00,9223372036854775807:00:00.00,Hours\n"
                              "Dialogue: 0:00:01.00,0:153722867280912930:00.00,Minutes\n"
                              "Dialogue: 0:00:01.00,0:00:1e300,Seconds\n"
                              "Dialogue: 0:00:01.00,0:00:nan,Not a number\n"
                              "Dialogue: 0:00:01.00,0:00:inf,Infinite\n"
                              "Dialogue: 0:00:01.00,100:00:00.00,Three digits\n"
                              "Dialogue: 0:00:01.00,0:00:02.00,Blank\\N\\N\\h\\Nlines\n";
    // 99:59:59.99 is the last time that is still written. A blank line would end a SubRip cue
    // early, so the empty line and the one holding only a space are dropped from the text between
    // "Blank" and "lines". Numbers are given after sorting and count only the cues that are kept.
    EXPECT_EQ(SsaToSubRip(script),
        QByteArray("1\n00:00:01,000 --> 00:00:02,000\nBlank\nlines\n\n"
                   "2\n99:59:59,000 --> 99:59:59,990\nLast\n\n"));
}

// Gives each test a new player and an empty folder. The player's callbacks collect errors and
// event codes in the members below, which the tests read after playback to find trouble that no
// return value showed.
class TracksTest : public testing::Test {
protected:
    void SetUp() override
    {
        Player = std::make_unique<TQmMDAPlayer>(nullptr);
        Player->OnError = [this](TQmCustomPlayer*, const QString& text) { Errors << text; };
        Player->OnGraphEvent = [this](int code, int, int) { Events.push_back(code); };
    }
    // The callbacks write into Errors and Events, and Player, declared before them, is destroyed
    // after them. Closing here ends playback while both still exist, even when an assertion left
    // the test early.
    void TearDown() override
    {
        if (Player->GetState() != psClosed)
            Player->Close();
    }

    // The tracks clip copied into a folder of the test's own, under the name base.
    QString CopyClip(const QString& base)
    {
        const QString clip = QmMediaFixtures::TracksClip();
        const QString copy = Folder.filePath(base + QStringLiteral(".mkv"));
        // An empty result stands for a missing clip as well as a failed copy, so callers test it
        // before use. QFile::copy does not overwrite, so a base name works once per folder.
        return !clip.isEmpty() && QFile::copy(clip, copy) ? copy : QString();
    }

    std::unique_ptr<TQmMDAPlayer> Player;
    QStringList Errors;
    // Only the event code is kept; its two parameters are dropped.
    std::vector<int> Events;
    QTemporaryDir Folder;
};

TEST_F(TracksTest, TheFileStreamsAreListedWithTheirLanguagesAndTitles)
{
    QM_REQUIRE_CLIP(clip, QmMediaFixtures::TracksClip());
    // Before a file is open the list is empty, and asking for it is no error.
    EXPECT_TRUE(Player->GetTracks(tkAudio).empty());
    Player->Open(clip, nullptr);

    const std::vector<TQmTrack> audio = Player->GetTracks(tkAudio);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].Language, QStringLiteral("en"));
    EXPECT_EQ(audio[0].Title, QStringLiteral("Main"));
    EXPECT_EQ(audio[1].Language, QStringLiteral("de"));
    // An empty FileName marks a stream inside the opened file; a track from a subtitle file
    // carries its path there.
    EXPECT_TRUE(audio[1].FileName.isEmpty());
    const std::vector<TQmTrack> subtitles = Player->GetTracks(tkSubtitle);
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0].Language, QStringLiteral("en"));
    EXPECT_EQ(subtitles[1].Language, QStringLiteral("de"));

    // The first audio plays; subtitles are off until chosen.
    EXPECT_EQ(Player->GetCurrentTrack(tkAudio), 0);
    EXPECT_EQ(Player->GetCurrentTrack(tkSubtitle), -1);
    Player->SelectTrack(tkSubtitle, 1);
    EXPECT_EQ(Player->GetCurrentTrack(tkSubtitle), 1);
    // The clip has two subtitle streams, so 5 is out of range. The earlier choice has to stand,
    // whereas -1 is a valid value that turns subtitles off.
    Player->SelectTrack(tkSubtitle, 5);
    EXPECT_EQ(Player->GetCurrentTrack(tkSubtitle), 1);
    Player->SelectTrack(tkSubtitle, -1);
    EXPECT_EQ(Player->GetCurrentTrack(tkSubtitle), -1);
    EXPECT_TRUE(Player->HasVideo());
    EXPECT_TRUE(Errors.isEmpty());
}

// A loaded machine may report the graph prerolled before a stream's queue has passed on its
// start and tags: the list still holds what the demuxer says of the stream.
TEST(StreamTracksTest, AStreamHeldInItsQueueIsListedWithItsLanguageAndTitle)
{
    QM_REQUIRE_CLIP(clip, QmMediaFixtures::TracksClip());
    gst_init(nullptr, nullptr);
    QTemporaryDir folder;
    TQmGstPtr<GstElement> pipeline = TakeRef(gst_pipeline_new(nullptr));
    GError* error = nullptr;
    // The demuxer and the queue are left unlinked because the demuxer gets its pads only after it
    // has read the file's header. The pad-added handler below makes the link.
    GstElement* bin = gst_parse_bin_from_description(
        "filesrc name=file ! matroskademux name=demux queue name=held", FALSE, &error);
    TQmErrorPtr owned(error);
    ASSERT_TRUE(bin) << (error ? error->message : "");
    // The pipeline now owns the bin, so the plain pointer stays valid as long as the pipeline
    // lives. The elements looked up by name come with references of their own and are therefore
    // held in smart pointers.
    gst_bin_add(GST_BIN(pipeline.get()), bin);
    TQmGstPtr<GstElement> file(gst_bin_get_by_name(GST_BIN(bin), "file"));
    TQmGstPtr<GstElement> demux(gst_bin_get_by_name(GST_BIN(bin), "demux"));
    TQmGstPtr<GstElement> held(gst_bin_get_by_name(GST_BIN(bin), "held"));
    g_object_set(file.get(), "location", QFile::encodeName(clip).constData(), nullptr);

    TQmTracks tracks(GST_BIN(bin));
    // The name lies in an empty folder, so no subtitle file can be found beside it. The clip
    // itself is read through the location of filesrc.
    tracks.StartFile(QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.mkv"))).toString());
    TQmGstPtr<GstPad> output(gst_element_get_static_pad(held.get(), "src"));
    std::atomic<bool> blocked = false;
    // The callback returns GST_PAD_PROBE_OK, which leaves the pad blocked, so not even the
    // stream's start or tags get past the queue. It runs on a streaming thread while the test
    // thread polls, hence the atomic flag. The probe has to be in place before the pipeline
    // starts, or the first events could slip through.
    const gulong hold = gst_pad_add_probe(
        output.get(), GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            static_cast<std::atomic<bool>*>(data)->store(true);
            return GST_PAD_PROBE_OK;
        },
        &blocked, nullptr);
    ASSERT_TRUE(tracks.AudioSelector(output.get()));
    // Only the first audio stream is linked to the queue; the other streams of the clip stay
    // unlinked, so exactly one audio track is expected below.
    g_signal_connect(demux.get(), "pad-added",
        G_CALLBACK(+[](GstElement*, GstPad* pad, GstElement* queue) {
            TQmGstPtr<GstPad> input(gst_element_get_static_pad(queue, "sink"));
            if (g_str_equal(GST_PAD_NAME(pad), "audio_0"))
                gst_pad_link(pad, input.get());
        }),
        held.get());
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    // The change to PAUSED goes on in other threads. The flag shows that the stream has reached
    // the blocked pad, which is the moment under test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocked.load(); }, Timeout));

    const std::vector<TQmTrack> audio = tracks.GetTracks(tkAudio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].Language, QStringLiteral("en"));
    EXPECT_EQ(audio[0].Title, QStringLiteral("Main"));
    // The probe writes to the local variable blocked, so it is removed before that goes out of
    // scope. GStreamer also wants a pipeline in the NULL state before its last reference is
    // dropped.
    gst_pad_remove_probe(output.get(), hold);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

TEST_F(TracksTest, SubtitleFilesBesideTheVideoAreOfferedUnreadableOnesAreNot)
{
    const QString clip = CopyClip(QStringLiteral("film"));
    if (clip.isEmpty())
        GTEST_SKIP() << "no tracks clip";
    Write(Folder.filePath(QStringLiteral("film.de.srt")), SubRip);
    // The name fits the film but the content is no subtitle text, so this file must not be
    // offered. The files extra.ass and noise.srt have another base name and are left for the
    // explicit calls further down.
    Write(Folder.filePath(QStringLiteral("film.sub")), QByteArray(4000, '\x01'));
    Write(Folder.filePath(QStringLiteral("extra.ass")),
        "[Events]\nFormat: Start, End, Text\nDialogue: 0:00:00.00,0:00:09.00,ASS TEXT\n");
    Write(Folder.filePath(QStringLiteral("noise.srt")), QByteArray(4000, '\x02'));
    Player->Open(clip, nullptr);

    std::vector<TQmTrack> subtitles = Player->GetTracks(tkSubtitle);
    // Two streams of the clip plus film.de.srt. Files follow the streams, so the first file has
    // index 2.
    ASSERT_EQ(subtitles.size(), 3u);
    EXPECT_EQ(subtitles[2].FileName, Folder.filePath(QStringLiteral("film.de.srt")));
    EXPECT_EQ(subtitles[2].Language, QStringLiteral("de"));
    EXPECT_EQ(subtitles[2].Title, QStringLiteral("film.de.srt"));

    Player->Play();
    // Playback has to be past the start, or the later position check could not tell going on from
    // starting over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
    EXPECT_FALSE(Player->OpenSubtitleFile(Folder.filePath(QStringLiteral("noise.srt"))));
    EXPECT_FALSE(Player->OpenSubtitleFile(Folder.filePath(QStringLiteral("missing.srt"))));
    const QString pipe = Folder.filePath(QStringLiteral("pipe.srt"));
    // Opening a named pipe for reading normally waits until somebody writes to it, and nobody does
    // here. The call must refuse the pipe instead of hanging.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(Player->OpenSubtitleFile(pipe));
    EXPECT_TRUE(Player->OpenSubtitleFile(Folder.filePath(QStringLiteral("extra.ass"))));
    subtitles = Player->GetTracks(tkSubtitle);
    ASSERT_EQ(subtitles.size(), 4u);
    // A file opened by hand is added at the end of the list and chosen at once, whatever its name.
    EXPECT_EQ(Player->GetCurrentTrack(tkSubtitle), 3);
    // Playback goes on where it was.
    EXPECT_GE(Player->GetPosition(), 1);
    EXPECT_EQ(Player->GetState(), psPlaying);
    // Errors of the streaming threads can arrive late, so the event loop runs a little longer
    // before the lists are checked.
    QTest::qWait(500);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_TRUE(std::find(Events.begin(), Events.end(), EC_ERRORABORT) == Events.end());
}

TEST_F(TracksTest, AnAudioOnlyFileTakesNoSubtitleFile)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    const QString copy = Folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(QFile::copy(tone, copy));
    Write(Folder.filePath(QStringLiteral("tone.srt")), SubRip);
    Player->Open(copy, nullptr);
    // The file tone.srt has the matching name and readable content; what is missing is a picture
    // to show it on. The explicit call below has to be refused for the same reason, and playback
    // must still work afterwards.
    EXPECT_TRUE(Player->GetTracks(tkSubtitle).empty());
    ASSERT_EQ(Player->GetTracks(tkAudio).size(), 1u);
    EXPECT_FALSE(Player->OpenSubtitleFile(Folder.filePath(QStringLiteral("tone.srt"))));
    Player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
    EXPECT_TRUE(Errors.isEmpty());
}

// The strongest frequency of what a PulseAudio source plays, to 100 Hz.
class TToneMeter {
public:
    explicit TToneMeter(const QString& monitor)
    {
        // At 48000 samples a second the spectrum reaches 24000 Hz, so 240 bands are 100 Hz wide
        // each. The interval is in nanoseconds: one spectrum every 50 ms, so ten of them cover
        // half a second of sound.
        const QByteArray description = "pulsesrc device=" + monitor.toUtf8()
            + " ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1"
              " ! spectrum bands=240 interval=50000000 threshold=-90 ! fakesink sync=false";
        Pipeline = gst_parse_launch(description.constData(), nullptr);
        gst_element_set_state(Pipeline, GST_STATE_PLAYING);
        Bus = gst_element_get_bus(Pipeline);
    }
    ~TToneMeter()
    {
        // The pipeline must be stopped before the last reference goes. The bus was fetched with a
        // reference of its own and is released separately.
        gst_element_set_state(Pipeline, GST_STATE_NULL);
        gst_object_unref(Bus);
        gst_object_unref(Pipeline);
    }
    TToneMeter(const TToneMeter&) = delete;
    TToneMeter& operator=(const TToneMeter&) = delete;

    // The frequency most of count spectra from now on peak at, in Hz; 0 when none came.
    int Measure(int count)
    {
        std::map<int, int> peaks;
        int measured = 0;
        // Spectra have been piling up on the bus since the last call. They are thrown away so that
        // only sound from now on counts.
        while (GstMessage* old = gst_bus_pop_filtered(Bus, GST_MESSAGE_ELEMENT))
            gst_message_unref(old);
        const bool done = QTest::qWaitFor(
            [&] {
                while (GstMessage* message = gst_bus_pop_filtered(Bus, GST_MESSAGE_ELEMENT)) {
                    const GstStructure* s = gst_message_get_structure(message);
                    if (gst_structure_has_name(s, "spectrum")) {
                        const GValue* magnitudes = gst_structure_get_value(s, "magnitude");
                        int best = 0;
                        float loudest = -1000;
                        for (guint i = 0; i < gst_value_list_get_size(magnitudes); ++i) {
                            const float m
                                = g_value_get_float(gst_value_list_get_value(magnitudes, i));
                            if (m > loudest) {
                                loudest = m;
                                best = static_cast<int>(i);
                            }
                        }
                        // In silence all bands lie at the -90 dB floor and band 0 would win, which
                        // would count as a tone of 50 Hz. Such spectra are skipped and do not
                        // count towards the wanted number.
                        if (loudest > -60) {
                            // The middle of the band stands for the tone: 440 Hz falls into band 4
                            // and is counted as 450, 1760 Hz into band 17 as 1750.
                            ++peaks[best * 100 + 50];
                            ++measured;
                        }
                    }
                    gst_message_unref(message);
                }
                return measured >= count;
            },
            Timeout);
        if (!done)
            return 0;
        // The most frequent peak is taken, not an average, so a few stray spectra do not shift the
        // result. On a tie the lower frequency wins, since the map is sorted and max_element
        // returns the first maximum.
        const auto most = std::max_element(peaks.begin(), peaks.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
        return most == peaks.end() ? 0 : most->first;
    }

private:
    GstElement* Pipeline;
    GstBus* Bus;
};

// Gives the trimmed output of the command, or an empty string when it fails. A pactl that cannot
// be started prints nothing and so gives an empty string as well.
QString Pactl(const QStringList& args)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), args);
    pactl.waitForFinished(10000);
    return pactl.exitCode() == 0 ? QString::fromUtf8(pactl.readAllStandardOutput()).trimmed()
                                 : QString();
}

TEST_F(TracksTest, ChoosingTheOtherAudioChangesTheToneAtTheSink)
{
    QM_REQUIRE_CLIP(clip, QmMediaFixtures::TracksClip());
    if (!HasElement("pulsesrc") || !HasElement("spectrum"))
        GTEST_SKIP() << "pulsesrc or spectrum missing";
    // A sink of this test's own, so that no other test's sound mixes in.
    const QString sink = QStringLiteral("qm_tracks_%1").arg(QCoreApplication::applicationPid());
    // On success pactl prints the index of the loaded module, which is kept to unload the same
    // module at the end.
    const QString module = Pactl({ QStringLiteral("load-module"),
        QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sink });
    if (module.isEmpty())
        GTEST_SKIP() << "no PulseAudio server";
    // The PulseAudio client library reads this variable to pick its default sink, so it is set
    // before the player opens its output. It holds for the whole process and is removed again
    // below.
    qputenv("PULSE_SINK", sink.toUtf8());
    {
        // The inner block makes sure that the meter has let go of the monitor before the sink's
        // module is unloaded.
        TToneMeter meter(sink + QStringLiteral(".monitor"));
        Player->Open(clip, nullptr);
        Player->SetVolume(100);
        Player->Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
        // The meter reports band middles, so 440 Hz reads as 450. The tolerance of 100 covers
        // that, and also keeps out the 0 returned after a timeout.
        EXPECT_NEAR(meter.Measure(10), 440, 100);
        Player->SelectTrack(tkAudio, 1);
        EXPECT_EQ(Player->GetCurrentTrack(tkAudio), 1);
        meter.Measure(10); // what was buffered before
        EXPECT_NEAR(meter.Measure(10), 1760, 100);
        Player->SelectTrack(tkAudio, 0);
        meter.Measure(10);
        EXPECT_NEAR(meter.Measure(10), 440, 100);
        // The player is closed while its sink still exists; unloading the module first would take
        // the output away from a running graph.
        Player->Close();
    }
    qunsetenv("PULSE_SINK");
    Pactl({ QStringLiteral("unload-module"), module });
    EXPECT_TRUE(Errors.isEmpty());
}

} // namespace
