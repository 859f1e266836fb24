// The settings file as the store reads it: Qt's reader of the .conf file, then every section's
// load, then the shutdown save and a second load of what it wrote.

#include "fuzz/FuzzSupport.h"
#include "i18n/QmError.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Loads every section on its own; whether any of them raised.
bool LoadSections()
{
    bool failed = false;
    auto load = [&failed](auto* section) {
        try {
            section->Load();
        } catch (const EQmError&) {
            failed = true;
        }
    };
    load(PlayerSettingsObj);
    load(PlayBackSettingsObj);
    load(ShortCuts);
    load(ColorCtrlSettingsObj);
    load(OtherSettingsObj);
    load(PlayListStore);
    load(FilterSettingsObj);
    return failed;
}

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
    const QString file = QmFuzzDir() + QStringLiteral("/config/Tarnwick/Fuzz.conf");
    QmFuzzWriteFile(file, data, size);
    QFile written(file);
    QmFuzzCheck(written.open(QIODevice::ReadWrite)
            && written.setFileTime(QDateTime::fromSecsSinceEpoch(++serial * 60, Qt::UTC),
                QFileDevice::FileModificationTime),
        "the input file gets its own time");
    written.close();

    CreateSettingsObjects();
    const QString key = QStringLiteral("Software\\Tarnwick\\Fuzz");
    PlayerSettingsObj->RegistryKey = key;
    PlayBackSettingsObj->RegistryKey = key;
    ShortCuts->RegistryKey = key;
    ColorCtrlSettingsObj->RegistryKey = key;
    OtherSettingsObj->RegistryKey = key;
    PlayListStore->RegistryKey = key;
    FilterSettingsObj->RegistryKey = key;

    LoadSections();
    // What the program saves at exit reads back without an error.
    SaveAllSettings();
    QmFuzzCheck(!LoadSections(), "saved settings read back");

    FreeSettingsObjects();
    return 0;
}
