#include "engine/QmDVDVolume.h"

#include "engine/QmChildProcess.h"
#include "engine/QmEngineLog.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

// How long reading a volume's IFO files may take: a drive spinning up and retrying a sector
// takes some seconds, a file that has not answered by then is taken not to.
constexpr std::chrono::seconds ReadLimit(15);

struct TReaderClose {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct TIfoClose {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
struct TFileClose {
    void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};
using TReaderPtr = std::unique_ptr<dvd_reader_t, TReaderClose>;
using TIfoPtr = std::unique_ptr<ifo_handle_t, TIfoClose>;
using TFilePtr = std::unique_ptr<dvd_file_t, TFileClose>;

// libdvdread reports ordinary things as errors (a folder is no device, no decryption library
// is installed): its messages are details for the log only.
void LogReader(void*, dvd_logger_level_t, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcEngine) << "libdvdread:" << text;
}

// Whether every table the information file (or its backup) of title set number titleSet (0: the
// manager) points to begins inside that file. libdvdread 6.1 frees a table whose header lies
// past the end of its file and frees it again when the file is closed, so a truncated or
// damaged IFO must never reach ifoOpen. A backup file that is not there is no damage.
bool TablesInsideFile(dvd_reader_t* reader, int titleSet, dvd_read_domain_t domain)
{
    const TFilePtr file(DVDOpenFile(reader, titleSet, domain));
    if (!file)
        return domain == DVD_READ_INFO_BACKUP_FILE;
    const ssize_t blocks = DVDFileSize(file.get());
    // The management table: sector numbers (big-endian, from the start of the file) of the
    // manager's tables at 0xC4-0xDC, of a title set's at 0xC8-0xE4.
    unsigned char mat[0xE8];
    if (blocks < 1 || DVDReadBytes(file.get(), mat, sizeof mat) != sizeof mat)
        return false;
    const int first = titleSet == 0 ? 0xC4 : 0xC8;
    const int last = titleSet == 0 ? 0xDC : 0xE4;
    for (int offset = first; offset <= last; offset += 4) {
        if (qFromBigEndian<quint32>(mat + offset) >= static_cast<quint64>(blocks))
            return false;
    }
    return true;
}

// The information file of title set titleSet, when it and its backup are whole enough to read.
TIfoPtr OpenIfo(dvd_reader_t* reader, int titleSet)
{
    if (!TablesInsideFile(reader, titleSet, DVD_READ_INFO_FILE)
        || !TablesInsideFile(reader, titleSet, DVD_READ_INFO_BACKUP_FILE))
        return nullptr;
    return TIfoPtr(ifoOpen(reader, titleSet));
}

int FromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0f); }

qint64 ToMilliseconds(const dvd_time_t& time)
{
    const qint64 whole
        = (FromBcd(time.hour) * 3600LL + FromBcd(time.minute) * 60LL + FromBcd(time.second)) * 1000;
    // The two high bits of frame_u give the rate: 1 is 25 fps, 3 is 30000/1001.
    const int frames = FromBcd(time.frame_u & 0x3f);
    switch (time.frame_u >> 6) {
    case 1:
        return whole + frames * 40;
    case 3:
        return whole + frames * 1001 / 30;
    default:
        return whole;
    }
}

// Playing time of the cells before cell number (from 1) of pgc; of an angle block only the
// first angle's cells count, as only one angle plays.
qint64 CellsBefore(const pgc_t* pgc, int cell)
{
    qint64 total = 0;
    for (int c = 0; c < cell - 1 && c < pgc->nr_of_cells; ++c) {
        const cell_playback_t& playback = pgc->cell_playback[c];
        if (playback.block_type == BLOCK_TYPE_ANGLE_BLOCK
            && playback.block_mode != BLOCK_MODE_FIRST_CELL)
            continue;
        total += ToMilliseconds(playback.playback_time);
    }
    return total;
}

QString LanguageOf(uint16_t code)
{
    const char text[2] = { static_cast<char>(code >> 8), static_cast<char>(code & 0xff) };
    if (text[0] < 'a' || text[0] > 'z' || text[1] < 'a' || text[1] > 'z')
        return {};
    return QString::fromLatin1(text, 2);
}

const pgc_t* ProgramChain(const ifo_handle_t* vts, int number)
{
    const pgcit_t* table = vts->vts_pgcit;
    if (!table || number < 1 || number > table->nr_of_pgci_srp)
        return nullptr;
    const pgc_t* pgc = table->pgci_srp[number - 1].pgc;
    return pgc && pgc->cell_playback && pgc->program_map ? pgc : nullptr;
}

bool ReadTitle(const ifo_handle_t* vts, int vtsTitle, TQmDVDTitle& title)
{
    const vts_ptt_srpt_t* parts = vts->vts_ptt_srpt;
    if (!parts || vtsTitle < 1 || vtsTitle > parts->nr_of_srpts)
        return false;
    const ttu_t& unit = parts->title[vtsTitle - 1];
    // A title may run through several program chains one after the other.
    QList<int> chains;
    qint64 chainStart = 0;
    const pgc_t* first = nullptr;
    for (int p = 0; p < unit.nr_of_ptts; ++p) {
        const ptt_info_t& part = unit.ptt[p];
        const pgc_t* pgc = ProgramChain(vts, part.pgcn);
        if (!pgc || part.pgn < 1 || part.pgn > pgc->nr_of_programs)
            return false;
        if (!first)
            first = pgc;
        if (!chains.contains(part.pgcn)) {
            if (!chains.isEmpty())
                chainStart = title.Length;
            chains << part.pgcn;
            title.Length += ToMilliseconds(pgc->playback_time);
        }
        title.ChapterStarts << chainStart + CellsBefore(pgc, pgc->program_map[part.pgn - 1]);
    }
    if (!first)
        return true;

    const vtsi_mat_t* attributes = vts->vtsi_mat;
    for (int i = 0; i < attributes->nr_of_vts_audio_streams && i < 8; ++i) {
        const audio_attr_t& audio = attributes->vts_audio_attr[i];
        title.AudioStreams << TQmDVDStream { audio.lang_type == 1 ? LanguageOf(audio.lang_code)
                                                                  : QString(),
            (first->audio_control[i] & 0x8000) != 0 };
    }
    for (int i = 0; i < attributes->nr_of_vts_subp_streams && i < 32; ++i) {
        const subp_attr_t& subpicture = attributes->vts_subp_attr[i];
        title.SubpictureStreams << TQmDVDStream {
            subpicture.type == 1 ? LanguageOf(subpicture.lang_code) : QString(),
            (first->subp_control[i] & 0x80000000u) != 0
        };
    }
    return true;
}

} // namespace

int AvailableStreams(const QList<TQmDVDStream>& streams)
{
    for (qsizetype i = streams.size(); i > 0; --i) {
        if (streams[i - 1].Present)
            return static_cast<int>(i);
    }
    return 0;
}

// How the child hands the titles over. Outside the unnamed namespace, where the container
// operators find them.
static QDataStream& operator<<(QDataStream& stream, const TQmDVDStream& s)
{
    return stream << s.Language << s.Present;
}
static QDataStream& operator>>(QDataStream& stream, TQmDVDStream& s)
{
    return stream >> s.Language >> s.Present;
}
static QDataStream& operator<<(QDataStream& stream, const TQmDVDTitle& t)
{
    return stream << t.ChapterStarts << t.Length << t.Angles << t.AudioStreams
                  << t.SubpictureStreams;
}
static QDataStream& operator>>(QDataStream& stream, TQmDVDTitle& t)
{
    return stream >> t.ChapterStarts >> t.Length >> t.Angles >> t.AudioStreams
        >> t.SubpictureStreams;
}

namespace {

void LogNothing(void*, dvd_logger_level_t, const char*, va_list) { }

bool IsPlain(const QByteArray& path)
{
    struct stat info { };
    return stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the DVD files of folder (its IFO, BUP and VOB files), and of its VIDEO_TS folder when
// descend, are all plain files.
bool PlainFilesIn(const QByteArray& folder, bool descend)
{
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return true;
    bool plain = true;
    while (const dirent* entry = plain ? readdir(dir) : nullptr) {
        const QByteArray name(entry->d_name);
        const QByteArray path = folder + '/' + name;
        const QByteArray upper = name.toUpper();
        if (descend && upper == "VIDEO_TS")
            plain = PlainFilesIn(path, false);
        else if (upper.endsWith(".IFO") || upper.endsWith(".BUP") || upper.endsWith(".VOB"))
            plain = IsPlain(path);
    }
    closedir(dir);
    return plain;
}

// Whether libdvdread can read the volume at path without waiting for ever: a folder whose DVD
// files are plain files, a disc image or a block device. A pipe's reader waits for a writer, and
// a character device may never end.
bool ReadableVolume(const QByteArray& path)
{
    struct stat info { };
    if (stat(path.constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        return PlainFilesIn(path, true);
    return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
}

bool ReadVolume(const QByteArray& path, QList<TQmDVDTitle>& titles, const dvd_logger_cb& logger)
{
    titles.clear();
    if (!ReadableVolume(path))
        return false;
    TReaderPtr reader(DVDOpen2(nullptr, &logger, path.constData()));
    if (!reader)
        return false;
    TIfoPtr manager = OpenIfo(reader.get(), 0);
    if (!manager || !manager->tt_srpt)
        return false;

    std::vector<TIfoPtr> titleSets(manager->vmgi_mat->vmg_nr_of_title_sets + 1);
    const tt_srpt_t* table = manager->tt_srpt;
    for (int t = 0; t < table->nr_of_srpts; ++t) {
        const title_info_t& info = table->title[t];
        TQmDVDTitle title;
        title.Angles = info.nr_of_angles;
        TIfoPtr* vts = nullptr;
        if (info.title_set_nr >= 1 && info.title_set_nr < titleSets.size()) {
            vts = &titleSets[info.title_set_nr];
            if (!*vts)
                *vts = OpenIfo(reader.get(), info.title_set_nr);
        }
        // A volume that cannot be read has no titles, whichever title fails.
        if (!vts || !*vts || !(*vts)->vtsi_mat || !ReadTitle(vts->get(), info.vts_ttn, title)) {
            titles.clear();
            return false;
        }
        titles << title;
    }
    // The navigator opens the title sets no title names when a menu leads there: they are
    // opened once here too, so a damaged one shows in the child that reads the volume.
    for (std::size_t set = 1; set < titleSets.size(); ++set) {
        if (!titleSets[set])
            OpenIfo(reader.get(), static_cast<int>(set));
    }
    return true;
}

} // namespace

bool ReadDVDVolumeHere(const QString& path, QList<TQmDVDTitle>& titles)
{
    const dvd_logger_cb logger { LogReader };
    return ReadVolume(QFile::encodeName(path), titles, logger);
}

bool TQmDVDVolume::Read(const QString& path)
{
    // libdvdread crashes on some damaged IFO files (double frees and null pointers on its error
    // paths), and waits as long as a file takes to answer. The volume is read in a child
    // process, so such a disc is refused instead of taking the player down or holding it; the
    // navigator later runs the same code on the same files only for a volume that came
    // through here.
    Titles.clear();
    Damaged = false;
    const QByteArray encodedPath = QFile::encodeName(path);
    const TQmChildResult child = RunInChild(
        [&encodedPath] {
            const dvd_logger_cb logger { LogNothing };
            QList<TQmDVDTitle> titles;
            QByteArray reply;
            QDataStream stream(&reply, QIODevice::WriteOnly);
            stream << ReadVolume(encodedPath, titles, logger) << titles;
            return reply;
        },
        ReadLimit);
    switch (child.End) {
    case TQmChildResult::ceTimedOut:
        qCWarning(lcEngine) << "reading the DVD volume" << path << "did not end within"
                            << ReadLimit.count() << "s: its files do not answer";
        return false;
    case TQmChildResult::ceFailed:
        // A crash, or a sanitizer's report of one, ends the child with another status.
        Damaged = true;
        qCWarning(lcEngine) << "reading the DVD volume" << path
                            << "failed:" << (child.Signal ? strsignal(child.Signal) : "no reply");
        return false;
    case TQmChildResult::ceReplied:
        break;
    }
    QDataStream stream(child.Reply);
    bool read = false;
    QList<TQmDVDTitle> titles;
    stream >> read >> titles;
    if (stream.status() != QDataStream::Ok || !read) {
        qCWarning(lcEngine) << path << "holds no readable DVD-Video titles";
        return false;
    }
    Titles = titles;
    return true;
}
