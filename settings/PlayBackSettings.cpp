/*
 * Keeps the repeat, zoom and step options in step with one section of the settings store. Load and
 * Save are the registry methods applied to the key and section given at construction, and each
 * call makes its own store object.
 */
#include "settings/PlayBackSettings.h"

#include "settings/Settings.h"

TPlayBackSettings::TPlayBackSettings(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

void TPlayBackSettings::LoadFromRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    RepeatPlayList = store.ReadBool(section, QStringLiteral("RepeatPlayList"), false);
    AutoZoom = store.ReadInteger(section, QStringLiteral("AutoZoom"), 100);
    // Both steps are 0 in a new object, so a step is usable only after a load, which gives 30 and
    // 5 where nothing is stored.
    VideoIncStep = store.ReadInteger(section, QStringLiteral("VideoIncStep"), 30);
    AudioIncStep = store.ReadInteger(section, QStringLiteral("AudioIncStep"), 5);
}

void TPlayBackSettings::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TPlayBackSettings::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    store.WriteBool(section, QStringLiteral("RepeatPlayList"), RepeatPlayList);
    store.WriteInteger(section, QStringLiteral("AutoZoom"), AutoZoom);
    store.WriteInteger(section, QStringLiteral("VideoIncStep"), VideoIncStep);
    store.WriteInteger(section, QStringLiteral("AudioIncStep"), AudioIncStep);
    store.UpdateFile();
}

void TPlayBackSettings::Save() { SaveToRegistry(RegistryKey, SectionName); }
