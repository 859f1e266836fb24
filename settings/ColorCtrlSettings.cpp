/*
 * Carries five whole-number colour values between the fields and one section of the settings
 * store. Load and Save use the key and section kept at construction, while the two registry
 * methods take a pair from the caller and leave the kept one alone.
 */
#include "settings/ColorCtrlSettings.h"

#include "settings/Settings.h"

TColorCtrlSettings::TColorCtrlSettings(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

void TColorCtrlSettings::LoadFromRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    // A new object holds 0 in all five fields, and these defaults replace that on the first load:
    // a missing Brightness gives 750, not 0.
    Brightness = store.ReadInteger(section, QStringLiteral("Brightness"), 750);
    Contrast = store.ReadInteger(section, QStringLiteral("Contrast"), 10000);
    Hue = store.ReadInteger(section, QStringLiteral("Hue"), 0);
    Saturation = store.ReadInteger(section, QStringLiteral("Saturation"), 10000);
    Gamma = store.ReadInteger(section, QStringLiteral("Gamma"), 1);
}

void TColorCtrlSettings::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TColorCtrlSettings::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    store.WriteInteger(section, QStringLiteral("Brightness"), Brightness);
    store.WriteInteger(section, QStringLiteral("Contrast"), Contrast);
    store.WriteInteger(section, QStringLiteral("Hue"), Hue);
    store.WriteInteger(section, QStringLiteral("Saturation"), Saturation);
    store.WriteInteger(section, QStringLiteral("Gamma"), Gamma);
    store.UpdateFile();
}

void TColorCtrlSettings::Save() { SaveToRegistry(RegistryKey, SectionName); }
