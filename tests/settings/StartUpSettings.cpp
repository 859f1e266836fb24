// Reads the settings file as the program does, on a core application as before any window: the
// single-instance check's read of the player section, then every section; saves them as at
// shutdown and loads what it wrote. Prints each error, one a line, after what raised it:
//
//   instance: …   load: …   save: …   reload: …
//
// and after the first load the player section's AlwaysOnTop ("AlwaysOnTop=0" or "=1").

#include "i18n/QmError.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void Print(const char* stage, const QString& message)
{
    std::printf("%s: %s\n", stage, qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CreateSettingsObjects();
    try {
        PlayerSettingsObj->Load();
    } catch (const EQmError& e) {
        Print("instance", e.Message);
    }
    FreeSettingsObjects();
    CreateSettingsObjects();
    for (const QString& error : LoadAllSettings())
        Print("load", error);
    std::printf("AlwaysOnTop=%d\n", PlayerSettingsObj->AlwaysOnTop ? 1 : 0);
    try {
        SaveAllSettings();
    } catch (const EQmError& e) {
        Print("save", e.Message);
    }
    FreeSettingsObjects();
    CreateSettingsObjects();
    for (const QString& error : LoadAllSettings())
        Print("reload", error);
    FreeSettingsObjects();
    return 0;
}
