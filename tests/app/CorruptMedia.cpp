/*
 * Turns seven short clips into a folder of damaged, mislabelled and special files and returns a
 * list saying what was done to each. Bases supplies the clips as byte arrays, the helpers change
 * chosen bytes of a copy, and TCorpus writes the result and keeps its description with its path.
 * MakeCorruptMedia first treats all clips alike, then forges sizes and lengths for single formats,
 * then adds junk, special and unreadable files. Random damage comes from fixed seeds, so a failure
 * can be repeated. One missing clip leaves the whole corpus empty.
 */
#include "tests/app/CorruptMedia.h"

#include "tests/support/MediaFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>
#include <sys/stat.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty one; Bases takes either as a
// clip that could not be made.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TBase {
    QString Name; // for the table: "MP4 (H.264, AAC)"
    QString Extension;
    QByteArray Bytes;
};

// The order matters: MakeCorruptMedia picks clips 0, 1, 2 and 4 by number, so a clip put in before
// the Ogg one would shift them.
QList<TBase> Bases()
{
    const auto lavfi = [](const QString& source) {
        return QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            source };
    };
    const QString video = QStringLiteral("testsrc=size=320x240:rate=25:duration=2");
    const QString tone = QStringLiteral("sine=frequency=550:duration=2");
    const QString mkv = QmMediaFixtures::Clip(QStringLiteral("video-2s.mkv"),
        lavfi(video) + lavfi(tone)
            + QStringList { QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                QStringLiteral("libvorbis"), QStringLiteral("-f"), QStringLiteral("matroska") });
    const QString avi = QmMediaFixtures::Clip(QStringLiteral("video-2s.avi"),
        lavfi(video) + lavfi(tone)
            + QStringList { QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                QStringLiteral("pcm_s16le"), QStringLiteral("-f"), QStringLiteral("avi") });
    const QString ogg = QmMediaFixtures::Clip(QStringLiteral("tone-2s.ogg"),
        lavfi(QStringLiteral("sine=frequency=660:duration=2"))
            + QStringList { QStringLiteral("-c:a"), QStringLiteral("libvorbis"),
                QStringLiteral("-f"), QStringLiteral("ogg") });
    // Pictures, which open as still pictures: a 32-bit bitmap as the snapshot command writes.
    const auto picture = [&](const QString& name, const char* format) {
        // testsrc has no duration here and would go on for ever; the limit of one frame ends the
        // run.
        return QmMediaFixtures::Clip(name,
            lavfi(QStringLiteral("testsrc=size=320x240"))
                + QStringList { QStringLiteral("-frames:v"), QStringLiteral("1"),
                    QStringLiteral("-pix_fmt"), QString::fromLatin1(format), QStringLiteral("-f"),
                    QStringLiteral("image2") });
    };
    const QList<TBase> bases {
        { QStringLiteral("MP4 (H.264, AAC)"), QStringLiteral("mp4"),
            ReadAll(QmMediaFixtures::VideoWithAudio()) },
        { QStringLiteral("WAV (PCM)"), QStringLiteral("wav"),
            ReadAll(QmMediaFixtures::AudioTone()) },
        { QStringLiteral("Matroska (H.264, Vorbis)"), QStringLiteral("mkv"), ReadAll(mkv) },
        { QStringLiteral("AVI (MPEG-4, PCM)"), QStringLiteral("avi"), ReadAll(avi) },
        { QStringLiteral("Ogg (Vorbis)"), QStringLiteral("ogg"), ReadAll(ogg) },
        { QStringLiteral("Bitmap (32 bits)"), QStringLiteral("bmp"),
            ReadAll(picture(QStringLiteral("picture-320x240.bmp"), "bgra")) },
        { QStringLiteral("PNG"), QStringLiteral("png"),
            ReadAll(picture(QStringLiteral("picture-320x240.png"), "rgb24")) },
    };
    for (const TBase& base : bases) {
        if (base.Bytes.isEmpty())
            return {};
    }
    return bases;
}

// Flips count random bits in the bytes from up to, but not including, to. The same bit can be
// picked twice and is then whole again, so count is an upper limit. An empty range changes
// nothing.
void FlipBits(QByteArray& bytes, qsizetype from, qsizetype to, int count, quint32 seed)
{
    QRandomGenerator generator(seed);
    for (int i = 0; i < count && to > from; ++i) {
        const auto at
            = from + static_cast<qsizetype>(generator.bounded(static_cast<quint64>(to - from)));
        // Exclusive-or with one set bit turns just that bit: 0x41 with bit 3 becomes 0x49. The
        // write detaches the array, so the clip it was copied from keeps its bytes.
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << generator.bounded(8)));
    }
}

// Each box of that type in an MP4 (the type's four letters, then the box's fields).
QList<qsizetype> Boxes(const QByteArray& bytes, const char* type)
{
    QList<qsizetype> found;
    // A plain byte search finds nested boxes without walking their parents. The 4-byte size stands
    // ahead of the type, so a match before offset 4 ends the search, as does -1 for no match.
    for (qsizetype at = bytes.indexOf(type); at >= 4; at = bytes.indexOf(type, at + 4))
        found << at;
    return found;
}

// MP4 numbers are big-endian. A value that would reach past the end is dropped, so the array never
// grows.
void Put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    if (at + 4 <= bytes.size())
        qToBigEndian(value, bytes.data() + at);
}

void Put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    if (at + 2 <= bytes.size())
        qToBigEndian(value, bytes.data() + at);
}

// An MP4 whose movie, track and media headers (version 0) say the given length.
QByteArray Mp4WithLength(QByteArray bytes, double seconds)
{
    // Counted from the type letters, version, flags and two dates fill bytes 4 to 15; the time
    // scale stands at 16 and the duration at 20.
    for (const char* type : { "mvhd", "mdhd" }) {
        for (qsizetype at : Boxes(bytes, type)) {
            // Each header has its own units per second: 36000 s are 36,000,000 at a scale of 1000
            // and 1,728,000,000 at 48000, both within 32 bits.
            const quint32 scale = qFromBigEndian<quint32>(bytes.constData() + at + 16);
            Put32(bytes, at + 20, static_cast<quint32>(seconds * scale));
        }
    }
    // The track header counts in the movie's time scale.
    const QList<qsizetype> movie = Boxes(bytes, "mvhd");
    const quint32 scale
        = movie.isEmpty() ? 1000 : qFromBigEndian<quint32>(bytes.constData() + movie.front() + 16);
    for (qsizetype at : Boxes(bytes, "tkhd"))
        Put32(bytes, at + 24, static_cast<quint32>(seconds * scale));
    return bytes;
}

// An MP4 whose track headers and video sample entry say 65535 × 65535 pixels.
QByteArray Mp4WithAbsurdSize(QByteArray bytes)
{
    for (qsizetype at : Boxes(bytes, "tkhd")) {
        // The size stands just before the type and counts from there, so end is the first byte
        // after the box. Width and height are the last two fields: a box of 92 bytes has them at +
        // 80 and at + 84.
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at - 4);
        const qsizetype end = at - 4 + size;
        if (qFromBigEndian<quint32>(bytes.constData() + end - 8) != 0) { // the video track
            // Both fields are 16.16 fixed point, so 0xffff0000 is 65535 with no fraction.
            Put32(bytes, end - 8, 0xffff0000);
            Put32(bytes, end - 4, 0xffff0000);
        }
    }
    for (qsizetype at : Boxes(bytes, "avc1")) {
        // In the sample entry the sizes are whole 16-bit numbers, behind 24 bytes of other fields.
        Put16(bytes, at + 28, 0xffff);
        Put16(bytes, at + 30, 0xffff);
    }
    return bytes;
}

// A WAV whose data chunk says it holds size bytes.
QByteArray WavWithDataSize(QByteArray bytes, quint32 size)
{
    const qsizetype data = bytes.indexOf("data");
    // The chunk's size follows its four letters, little-endian. The samples stay as they are, so
    // header and content disagree.
    if (data >= 0 && data + 8 <= bytes.size())
        qToLittleEndian(size, bytes.data() + data + 4);
    return bytes;
}

// A Matroska file whose segment says it lasts milliseconds (an 8-byte float Duration).
QByteArray MatroskaWithLength(QByteArray bytes, double milliseconds)
{
    // 44 89 is the element's ID and 88 its length, 8 bytes. Matching all three makes sure a double
    // fits; a 4-byte Duration is left alone.
    const qsizetype at = bytes.indexOf(QByteArray("\x44\x89\x88", 3));
    if (at >= 0 && at + 11 <= bytes.size()) {
        quint64 raw = 0;
        std::memcpy(&raw, &milliseconds, sizeof raw);
        qToBigEndian(raw, bytes.data() + at + 3);
    }
    return bytes;
}

// Ogg's page checksum works from the highest bit, starts at 0 and has no final inversion, so
// zlib's crc32 gives other values. The single byte 0x01 gives 0x04c11db7: its bit leaves the top
// at the eighth shift.
quint32 OggCrc(const char* data, qsizetype size)
{
    quint32 crc = 0;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<quint32>(static_cast<quint8>(data[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// An Ogg stream whose last page says the stream ends at granule (samples), with a valid
// checksum, so that the page is believed.
QByteArray OggWithLastGranule(QByteArray bytes, quint64 granule)
{
    const qsizetype page = bytes.lastIndexOf("OggS");
    if (page < 0 || page + 27 > bytes.size())
        return bytes;
    // A page is 27 bytes, one length byte per segment, then the segments: two of 255 and 40 bytes
    // make 27 + 2 + 295 = 324.
    const int segments = static_cast<quint8>(bytes[page + 26]);
    qsizetype length = 27 + segments;
    for (int i = 0; i < segments && page + 27 + i < bytes.size(); ++i)
        length += static_cast<quint8>(bytes[page + 27 + i]);
    if (page + length > bytes.size())
        return bytes;
    qToLittleEndian(granule, bytes.data() + page + 6);
    // The checksum is defined over the page with its own field zeroed, so the order counts:
    // granule, zero, then the sum.
    qToLittleEndian<quint32>(0, bytes.data() + page + 22);
    qToLittleEndian(OggCrc(bytes.constData() + page, length), bytes.data() + page + 22);
    return bytes;
}

class TCorpus {
public:
    explicit TCorpus(const QString& folder)
        : FFolder(folder)
    {
    }

    // Lists the file only once all its bytes are taken; a failed one is left out. An empty array
    // passes too, as 0 bytes of 0. The QFile closes on return, so the content is flushed before
    // the path is used.
    void Add(const QString& kind, const QString& name, const QByteArray& bytes)
    {
        const QString path = FFolder + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            Files << TCorruptFile { kind, path };
    }

    // Takes the path as it is, without making or checking anything, which lets devices and missing
    // files in.
    void AddPath(const QString& kind, const QString& path) { Files << TCorruptFile { kind, path }; }

    QString Path(const QString& name) const { return FFolder + QLatin1Char('/') + name; }

    QList<TCorruptFile> Files;

private:
    QString FFolder;
};

} // namespace

QList<TCorruptFile> MakeCorruptMedia(const QString& folder)
{
    const QList<TBase> bases = Bases();
    if (bases.isEmpty())
        return {};
    TCorpus corpus(folder);
    // Goes up with each FlipBits call, three per clip: the MP4 has seeds 1 to 3, the WAV 4 to 6.
    quint32 seed = 1;
    for (qsizetype b = 0; b < bases.size(); ++b) {
        const TBase& base = bases[b];
        const QByteArray& bytes = base.Bytes;
        const auto name = [&](const QString& what) {
            return base.Extension + QLatin1Char('-') + what + QLatin1Char('.') + base.Extension;
        };
        for (int percent : { 1, 25, 50, 90 }) {
            corpus.Add(QStringLiteral("%1 cut after %2 %").arg(base.Name).arg(percent),
                name(QStringLiteral("cut%1").arg(percent)),
                bytes.left(bytes.size() * percent / 100));
        }
        corpus.Add(QStringLiteral("%1, its first 512 bytes only").arg(base.Name),
            name(QStringLiteral("header")), bytes.left(512));
        QByteArray flipped = bytes;
        FlipBits(flipped, 0, std::min<qsizetype>(256, bytes.size()), 16, seed++);
        corpus.Add(QStringLiteral("%1, 16 bits flipped in its first 256 bytes").arg(base.Name),
            name(QStringLiteral("header-flips")), flipped);
        // Spares the first and last tenth, where headers and indexes tend to be. A clip of 100,000
        // bytes has 80,000 in range: 19 flips for 4096, 1250 for 64. The spacing is an average, as
        // the places are random.
        for (int every : { 4096, 64 }) {
            QByteArray damaged = bytes;
            FlipBits(damaged, bytes.size() / 10, bytes.size() * 9 / 10,
                static_cast<int>(bytes.size() * 8 / 10 / every), seed++);
            corpus.Add(QStringLiteral("%1, a bit flipped in every %2 bytes of its data")
                           .arg(base.Name)
                           .arg(every),
                name(QStringLiteral("data-flips%1").arg(every)), damaged);
        }
        // The content stays whole under a wrong extension. The remainder wraps the last clip to
        // the first: png-named.mp4.
        const TBase& other = bases[(b + 1) % bases.size()];
        corpus.Add(QStringLiteral("%1 named .%2").arg(base.Name, other.Extension),
            base.Extension + QStringLiteral("-named.") + other.Extension, bytes);
    }

    const QByteArray& mp4 = bases[0].Bytes;
    const QByteArray& wav = bases[1].Bytes;
    const QByteArray& mkv = bases[2].Bytes;
    const QByteArray& ogg = bases[4].Bytes;
    corpus.Add(QStringLiteral("MP4 whose headers say 65535 × 65535 pixels"),
        QStringLiteral("huge-size.mp4"), Mp4WithAbsurdSize(mp4));
    // A full 4:2:0 frame of this size takes about 6.4 GB; only 4096 bytes follow.
    corpus.Add(QStringLiteral("YUV4MPEG2 of 65535 × 65535 pixels with one short frame"),
        QStringLiteral("huge-size.y4m"),
        QByteArray("YUV4MPEG2 W65535 H65535 F25:1 Ip A1:1 C420jpeg\nFRAME\n")
            + QByteArray(4096, '\x80'));
    corpus.Add(QStringLiteral("MP4 whose headers say 0 s"), QStringLiteral("length-0s.mp4"),
        Mp4WithLength(mp4, 0));
    corpus.Add(QStringLiteral("MP4 whose headers say 10 h"), QStringLiteral("length-10h.mp4"),
        Mp4WithLength(mp4, 36000));
    corpus.Add(QStringLiteral("WAV whose data chunk says 0 s"), QStringLiteral("length-0s.wav"),
        WavWithDataSize(wav, 0));
    // 32 bits hold about 6 h of 48 kHz stereo: the longest a WAV header can say.
    corpus.Add(QStringLiteral("WAV whose data chunk says 6 h"), QStringLiteral("length-6h.wav"),
        WavWithDataSize(wav, 0xfffffff0u));
    corpus.Add(QStringLiteral("Matroska whose segment says 0 s"), QStringLiteral("length-0s.mkv"),
        MatroskaWithLength(mkv, 0));
    corpus.Add(QStringLiteral("Matroska whose segment says 10 h"), QStringLiteral("length-10h.mkv"),
        MatroskaWithLength(mkv, 36000000.0));
    corpus.Add(QStringLiteral("Ogg whose last page says 0 s"), QStringLiteral("length-0s.ogg"),
        OggWithLastGranule(ogg, 0));
    corpus.Add(QStringLiteral("Ogg whose last page says 10 h"), QStringLiteral("length-10h.ogg"),
        OggWithLastGranule(ogg, 36000ull * 48000));

    corpus.Add(QStringLiteral("empty file named .mp4"), QStringLiteral("empty.mp4"), {});
    corpus.Add(QStringLiteral("empty file named .wav"), QStringLiteral("empty.wav"), {});
    corpus.Add(QStringLiteral("text named .mp4"), QStringLiteral("text.mp4"),
        QByteArray("This is not a film.\n").repeated(100));
    corpus.Add(QStringLiteral("1 MiB of zero bytes named .mkv"), QStringLiteral("zeros.mkv"),
        QByteArray(1024 * 1024, '\0'));
    corpus.AddPath(
        QStringLiteral("64 KiB of random bytes named .mp4"), QmMediaFixtures::RandomBytes());

    const QString pipe = corpus.Path(QStringLiteral("pipe.mp4"));
    // Opening a pipe for reading normally waits until a writer opens it, and none does here.
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0)
        corpus.AddPath(QStringLiteral("named pipe (FIFO) without a writer, named .mp4"), pipe);
    corpus.AddPath(QStringLiteral("a folder"), folder);
    corpus.AddPath(QStringLiteral("the device /dev/zero"), QStringLiteral("/dev/zero"));
    corpus.AddPath(
        QStringLiteral("a file that does not exist"), corpus.Path(QStringLiteral("gone.mp4")));
    const QString dangling = corpus.Path(QStringLiteral("dangling.mp4"));
    // A symbolic link needs no existing target, and the corpus creates no nowhere.mp4.
    if (QFile::link(corpus.Path(QStringLiteral("nowhere.mp4")), dangling))
        corpus.AddPath(QStringLiteral("a link to a file that does not exist"), dangling);
    // The superuser's player runs without the right to read every file (see the test).
    corpus.Add(QStringLiteral("MP4 without read permission"), QStringLiteral("locked.mp4"), mp4);
    ::chmod(QFile::encodeName(corpus.Files.back().Path).constData(), 0);
    return corpus.Files;
}
