// The settings file as the store reads it: every section's load, then the shutdown save (one
// write of the whole file) and a second load of what it wrote.

#include "fuzz/FuzzSupport.h"
#include "settings/QmSettingsFile.h"
#include "settings/Settings.h"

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
    // Each input is read on its own, not in place of a cut file from the backup an earlier
    // input's save left.
    QFile::remove(SettingsBackupFile(SettingsFile()));
    QmFuzzWriteFile(SettingsFile(), data, size);
    CreateSettingsObjects();
    LoadAllSettings();
    // What the program saves at exit reads back without an error.
    SaveAllSettings();
    QmFuzzCheck(LoadAllSettings().isEmpty(), "saved settings read back");
    FreeSettingsObjects();
    return 0;
}
