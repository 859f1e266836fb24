#include "engine/QmDVDVolume.h"

#include "engine/QmEngineLog.h"

#include <QFile>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

struct TReaderClose {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct TIfoClose {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using TReaderPtr = std::unique_ptr<dvd_reader_t, TReaderClose>;
using TIfoPtr = std::unique_ptr<ifo_handle_t, TIfoClose>;

// libdvdread reports ordinary things as errors (a folder is no device, no decryption library
// is installed): its messages are details for the log only.
void LogReader(void*, dvd_logger_level_t, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcEngine) << "libdvdread:" << text;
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

bool TQmDVDVolume::Read(const QString& path)
{
    Titles.clear();
    const dvd_logger_cb logger { LogReader };
    TReaderPtr reader(DVDOpen2(nullptr, &logger, QFile::encodeName(path).constData()));
    if (!reader)
        return false;
    TIfoPtr manager(ifoOpen(reader.get(), 0));
    if (!manager || !manager->tt_srpt)
        return false;

    QList<TQmDVDTitle> titles;
    std::vector<TIfoPtr> titleSets(manager->vmgi_mat->vmg_nr_of_title_sets + 1);
    const tt_srpt_t* table = manager->tt_srpt;
    for (int t = 0; t < table->nr_of_srpts; ++t) {
        const title_info_t& info = table->title[t];
        if (info.title_set_nr < 1 || info.title_set_nr >= titleSets.size())
            return false;
        TIfoPtr& vts = titleSets[info.title_set_nr];
        if (!vts)
            vts.reset(ifoOpen(reader.get(), info.title_set_nr));
        TQmDVDTitle title;
        title.Angles = info.nr_of_angles;
        if (!vts || !vts->vtsi_mat || !ReadTitle(vts.get(), info.vts_ttn, title)) {
            qCWarning(lcEngine) << "DVD title" << t + 1 << "of" << path << "cannot be read";
            return false;
        }
        titles << title;
    }
    Titles = titles;
    return true;
}
