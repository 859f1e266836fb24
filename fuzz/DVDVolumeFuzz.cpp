// The DVD volume reader on damaged IFO files. An input is a disc's two information files:
// four bytes (little-endian) giving the size of VIDEO_TS.IFO, that many bytes of it, and the
// rest as VTS_01_0.IFO. They are written into a VIDEO_TS folder of their own for every input.

#include "engine/QmDVDVolume.h"
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QLoggingCategory>
#include <QtEndian>

#include <cstring>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

namespace {

// The reader's child inherits the fuzzer's crash handling: a crash there is the reader doing its
// job, not a finding, so the child writes no crash input.
void QuietChild() { __sanitizer_set_death_callback(nullptr); }

QString Folder() { return QmFuzzDir() + QStringLiteral("/disc"); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    // The reader logs every disc it cannot read.
    QLoggingCategory::setFilterRules(QStringLiteral("qm.*=false"));
    QDir().mkpath(Folder() + QStringLiteral("/VIDEO_TS"));
    pthread_atfork(nullptr, nullptr, QuietChild);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t managerSize = 0;
    std::memcpy(&managerSize, data, 4);
    managerSize = qFromLittleEndian(managerSize);
    data += 4;
    size -= 4;
    if (managerSize > size)
        managerSize = static_cast<uint32_t>(size);
    QmFuzzWriteFile(Folder() + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"), data, managerSize);
    QmFuzzWriteFile(Folder() + QStringLiteral("/VIDEO_TS/VTS_01_0.IFO"), data + managerSize,
        size - managerSize);

    TQmDVDVolume volume;
    const bool read = volume.Read(Folder());
    QmFuzzCheck(read || volume.Titles.isEmpty(), "a volume that cannot be read has no titles");
    if (volume.Damaged)
        return 0;
    // Files that did not crash the reader in its child are read here again, as the navigator
    // would: the same answer, and the fuzzer sees what our code made of them.
    QList<TQmDVDTitle> titles;
    QmFuzzCheck(
        ReadDVDVolumeHere(Folder(), titles) == read && titles.size() == volume.Titles.size(),
        "the volume reads the same in the child and here");
    for (qsizetype i = 0; i < titles.size(); ++i)
        QmFuzzCheck(titles[i].ChapterStarts == volume.Titles[i].ChapterStarts
                && titles[i].Length == volume.Titles[i].Length,
            "a title reads the same in the child and here");
    for (const TQmDVDTitle& title : volume.Titles) {
        QmFuzzCheck(AvailableStreams(title.AudioStreams) <= title.AudioStreams.size()
                && AvailableStreams(title.SubpictureStreams) <= title.SubpictureStreams.size(),
            "a title offers at most the streams it declares");
    }
    return 0;
}
