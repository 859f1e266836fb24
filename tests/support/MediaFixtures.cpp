/*
 * Makes test clips on demand and keeps them on disk under fixed names. The public functions hand
 * Fixture a name and a recipe; under a lock file for that name it returns the clip if it exists,
 * or else runs the recipe on a temporary path and renames the result into place. The recipes run
 * ffmpeg through RunFfmpeg or write the bytes themselves. A clip is found by name alone, so
 * changed arguments have no effect until the name changes or the old file is deleted.
 */
#include "tests/support/MediaFixtures.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <functional>

namespace {

QString FfmpegPath() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

// Runs ffmpeg with args, output last.
bool RunFfmpeg(QStringList args, const QString& output)
{
    if (FfmpegPath().isEmpty())
        return false;
    // Each prepend goes in front of the last, so the command begins -loglevel error -y. With -y
    // ffmpeg overwrites an existing file without asking.
    args.prepend(QStringLiteral("-y"));
    args.prepend(QStringLiteral("error"));
    args.prepend(QStringLiteral("-loglevel"));
    args << QStringLiteral("-bitexact") << output;
    QProcess ffmpeg;
    ffmpeg.start(FfmpegPath(), args);
    // A run longer than two minutes counts as failed, and the QProcess destructor then kills the
    // process. A crash is checked apart from the exit code, which means nothing after one.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0;
}

// The clip called name in the data folder, made by make (which writes the path it is given)
// when it is not there yet.
QString Fixture(const QString& name, const std::function<bool(const QString&)>& make)
{
    const QString path = QmTestEnvironment::DataDir() + QLatin1Char('/') + name;
    QLockFile lock(path + QStringLiteral(".lock"));
    // Zero turns off expiry by age: with the default of 30 seconds, a second process could take
    // the lock over from a slow encode that is still running.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return {};
    // Looked up only once the lock is held: a process that waited while another made the clip
    // finds it here. The lock lasts until this function returns, past the rename.
    if (QFile::exists(path))
        return path;
    // Made under another name first, so that a clip cut short is never taken for a whole one.
    const QString part = path + QStringLiteral(".part");
    // A process killed in the middle of its work may have left one.
    QFile::remove(part);
    if (!make(part) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return {};
    }
    return path;
}

} // namespace

namespace QmMediaFixtures {

QString VideoWithAudio()
{
    return Fixture(QStringLiteral("video-640x480-25fps-3s.mp4"), [](const QString& path) {
        return RunFfmpeg(
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=640x480:rate=25:duration=3"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-c:a"),
                QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mp4") },
            path);
    });
}

QString AudioTone()
{
    return Fixture(QStringLiteral("tone-440hz-10s.wav"), [](const QString& path) {
        return RunFfmpeg(
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=10:sample_rate=48000"),
                QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                QStringLiteral("pcm_s16le"), QStringLiteral("-f"), QStringLiteral("wav") },
            path);
    });
}

QString RandomBytes()
{
    return Fixture(QStringLiteral("random-bytes.mp4"), [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The fixed seed is what makes the bytes repeat; bounded(256) excludes its limit and so
        // gives 0 to 255.
        QRandomGenerator generator(20240611);
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(generator.bounded(256));
        return file.write(bytes) == bytes.size();
    });
}

QString TruncatedMp4()
{
    // Made before Fixture takes the lock for truncated.mp4, so the two locks are not held at once.
    const QString whole = VideoWithAudio();
    if (whole.isEmpty())
        return {};
    return Fixture(QStringLiteral("truncated.mp4"), [whole](const QString& path) {
        QFile source(whole);
        QFile target(path);
        // Integer division rounds down: 101 bytes would give 50. A short read or write fails the
        // comparison, and Fixture discards the part file.
        return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)
            && target.write(source.read(source.size() / 2)) == source.size() / 2;
    });
}

QString Undecodable()
{
    return Fixture(QStringLiteral("unknown-codec.avi"), [](const QString& path) {
        return RunFfmpeg(
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=64x64:rate=5:duration=1"), QStringLiteral("-c:v"),
                QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                QStringLiteral("-vtag"), QStringLiteral("QMXX"), QStringLiteral("-f"),
                QStringLiteral("avi") },
            path);
    });
}

QString TheoraClip(bool withSound)
{
    const auto lavfi = [](const char* source) {
        return QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QString::fromLatin1(source) };
    };
    QStringList args = lavfi("testsrc=size=160x120:rate=10:duration=4");
    if (withSound)
        args << lavfi("sine=frequency=440:duration=4") << QStringLiteral("-c:a")
             << QStringLiteral("libvorbis");
    args << QStringLiteral("-c:v") << QStringLiteral("libtheora") << QStringLiteral("-f")
         << QStringLiteral("matroska");
    // The two variants need names of their own, since Fixture would otherwise return whichever was
    // made first for both.
    return Clip(
        withSound ? QStringLiteral("theora-vorbis.mkv") : QStringLiteral("theora.mkv"), args);
}

QString TracksClip()
{
    return Fixture(QStringLiteral("tracks.mkv"), [](const QString& path) {
        // Writes a one-cue subtitle file next to the part file, such as tracks.mkv.part.eng.srt,
        // and returns its path, or an empty text on failure. The QFile closes on return, so the
        // text is in the file before ffmpeg reads it.
        const auto subtitle = [&](const char* language, const char* text) {
            const QString file = path + QLatin1Char('.') + QLatin1String(language) + ".srt";
            QFile srt(file);
            const bool written = srt.open(QIODevice::WriteOnly)
                && srt.write(QByteArray("1\n00:00:00,000 --> 00:00:10,000\n") + text + "\n") > 0;
            return written ? file : QString();
        };
        const QString english = subtitle("eng", "ENGLISH TEXT");
        const QString german = subtitle("ger", "DEUTSCHER TEXT");
        const auto lavfi = [](const QString& source) {
            return QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), source };
        };
        QStringList args = lavfi(QStringLiteral("color=c=black:size=320x240:rate=5:duration=10"))
            + lavfi(QStringLiteral("sine=frequency=440:duration=10:sample_rate=48000"))
            + lavfi(QStringLiteral("sine=frequency=1760:duration=10:sample_rate=48000"));
        args << QStringLiteral("-i") << english << QStringLiteral("-i") << german;
        // Inputs 0 to 4 are the picture, the two tones and the two subtitles, in the order given
        // above. Without -map, ffmpeg would take just one stream of each kind.
        for (int i = 0; i < 5; ++i)
            args << QStringLiteral("-map") << QString::number(i);
        args << QStringLiteral("-c:v") << QStringLiteral("ffv1") << QStringLiteral("-c:a")
             << QStringLiteral("pcm_s16le") << QStringLiteral("-c:s") << QStringLiteral("srt")
             << QStringLiteral("-metadata:s:a:0") << QStringLiteral("language=eng")
             << QStringLiteral("-metadata:s:a:0") << QStringLiteral("title=Main")
             << QStringLiteral("-metadata:s:a:1") << QStringLiteral("language=ger")
             << QStringLiteral("-metadata:s:s:0") << QStringLiteral("language=eng")
             << QStringLiteral("-metadata:s:s:1") << QStringLiteral("language=ger")
             << QStringLiteral("-f") << QStringLiteral("matroska");
        const bool made = !english.isEmpty() && !german.isEmpty() && RunFfmpeg(args, path);
        // Removed whether ffmpeg succeeded or not, since Fixture cleans up the part file alone.
        QFile::remove(english);
        QFile::remove(german);
        return made;
    });
}

QString CoverPicture()
{
    return Clip(QStringLiteral("cover-64x64.jpg"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=red:size=64x64:duration=1"), QStringLiteral("-frames:v"),
            QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("mjpeg") });
}

QString TaggedSong()
{
    const QString cover = CoverPicture();
    if (cover.isEmpty())
        return {};
    // -c:v copy embeds the JPEG without encoding it again, and attached_pic marks it as a cover
    // picture instead of an ordinary video stream.
    return Clip(QStringLiteral("tagged-song-10s.mp3"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-i"), cover,
            QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
            QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
            QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-disposition:v"),
            QStringLiteral("attached_pic"), QStringLiteral("-metadata:s:v"),
            QStringLiteral("comment=Cover (front)"), QStringLiteral("-id3v2_version"),
            QStringLiteral("3"), QStringLiteral("-metadata"),
            QStringLiteral("title=Grüße aus Köln"), QStringLiteral("-metadata"),
            QStringLiteral("artist=Die Band"), QStringLiteral("-metadata"),
            QStringLiteral("album=Live"), QStringLiteral("-metadata"), QStringLiteral("track=7/12"),
            QStringLiteral("-f"), QStringLiteral("mp3") });
}

// args must name the format with -f: the path ends in .part, so ffmpeg cannot tell it from the
// extension. The lambda may capture by reference because Fixture calls it before returning.
QString Clip(const QString& name, const QStringList& args)
{
    return Fixture(name, [&](const QString& path) { return RunFfmpeg(args, path); });
}

} // namespace QmMediaFixtures
