#include "settings/OtherSettings.h"

#include "settings/Settings.h"

TOtherSettings::TOtherSettings(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

void TOtherSettings::LoadFromRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    Volume = store.ReadInteger(section, QStringLiteral("Volume"), 50);
    LangFile = store.ReadString(section, QStringLiteral("LangFile"), QString());
}

void TOtherSettings::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TOtherSettings::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    store.WriteInteger(section, QStringLiteral("Volume"), Volume);
    store.WriteString(section, QStringLiteral("LangFile"), LangFile);
    store.UpdateFile();
}

void TOtherSettings::Save() { SaveToRegistry(RegistryKey, SectionName); }
