// The settings file as the store reads it: Qt's reader of the .conf file, then every section's
// load, then the shutdown save (one write of the whole file) and a second load of what it wrote.

#include "fuzz/FuzzSupport.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// The file the program's own key names, inside the scratch folder.
QString SettingsFile() { return QmFuzzDir() + QStringLiteral("/config/Tarnwick/QmPlayer.conf"); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    QDir().mkpath(QmFuzzDir() + QStringLiteral("/config/Tarnwick"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Qt keeps the parsed file and notices a change by its time and size only: every input
    // gets a time of its own.
    static qint64 serial = 0;
    QmFuzzWriteFile(SettingsFile(), data, size);
    QFile written(SettingsFile());
    QmFuzzCheck(written.open(QIODevice::ReadWrite)
            && written.setFileTime(QDateTime::fromSecsSinceEpoch(++serial * 60, Qt::UTC),
                QFileDevice::FileModificationTime),
        "the input file gets its own time");
    written.close();

    CreateSettingsObjects();
    LoadAllSettings();
    // What the program saves at exit reads back without an error.
    SaveAllSettings();
    QmFuzzCheck(LoadAllSettings().isEmpty(), "saved settings read back");
    FreeSettingsObjects();
    // Qt keeps what it parsed of the file until the file changes, and frees it in the next
    // input: libFuzzer then sees an input that allocates more than it frees and hunts a leak by
    // running it again. A store on the removed file leaves nothing behind.
    QFile::remove(SettingsFile());
    TQmRegIniFile { QmRegistryKey };
    return 0;
}
