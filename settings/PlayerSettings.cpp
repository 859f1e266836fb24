/*
 * Reads and writes eight options of the player, seven switches and one display mode, in a single
 * section of the settings store. Load and Save work on the key and section kept at construction;
 * the registry methods can be pointed at another place.
 */
#include "settings/PlayerSettings.h"

#include "settings/Settings.h"

TPlayerSettings::TPlayerSettings(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

void TPlayerSettings::LoadFromRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    // The defaults in this method equal the initialisers in the class, so loading from an empty
    // section gives the same options as a new object. Change both together.
    AllowMultipleInstances
        = store.ReadBool(section, QStringLiteral("AllowMultipleInstances"), false);
    OpenFilesInFullScreen = store.ReadBool(section, QStringLiteral("OpenFilesInFullScreen"), false);
    // Only 0 and 1 come out of a load: a stored 2 or -1 becomes 0, a missing value 1.
    DisplayFileName = store.ReadInteger(section, QStringLiteral("DisplayFileName"), 1) == 1 ? 1 : 0;
    AlwaysOnTop = store.ReadBool(section, QStringLiteral("AlwaysOnTop"), false);
    ExitFullScreenAtTheEndOfPlayBack
        = store.ReadBool(section, QStringLiteral("ExitFullScreenAtTheEndOfPlayBack"), true);
    CloseAtTheEndOfPlayBack
        = store.ReadBool(section, QStringLiteral("CloseAtTheEndOfPlayBack"), false);
    ShutDownAtTheEndOfPlayBack
        = store.ReadBool(section, QStringLiteral("ShutDownAtTheEndOfPlayBack"), false);
    RememberPlayList = store.ReadBool(section, QStringLiteral("RememberPlayList"), false);
}

void TPlayerSettings::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TPlayerSettings::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    // Each name must match the one in LoadFromRegistry, or the saved option is read back as its
    // default.
    store.WriteBool(section, QStringLiteral("AllowMultipleInstances"), AllowMultipleInstances);
    store.WriteBool(section, QStringLiteral("OpenFilesInFullScreen"), OpenFilesInFullScreen);
    store.WriteInteger(section, QStringLiteral("DisplayFileName"), DisplayFileName);
    store.WriteBool(section, QStringLiteral("AlwaysOnTop"), AlwaysOnTop);
    store.WriteBool(section, QStringLiteral("ExitFullScreenAtTheEndOfPlayBack"),
        ExitFullScreenAtTheEndOfPlayBack);
    store.WriteBool(section, QStringLiteral("CloseAtTheEndOfPlayBack"), CloseAtTheEndOfPlayBack);
    store.WriteBool(
        section, QStringLiteral("ShutDownAtTheEndOfPlayBack"), ShutDownAtTheEndOfPlayBack);
    store.WriteBool(section, QStringLiteral("RememberPlayList"), RememberPlayList);
    store.UpdateFile();
}

void TPlayerSettings::Save() { SaveToRegistry(RegistryKey, SectionName); }
