/*
 * Moves volume, language file, addresses and video output between the settings store and the
 * fields. A load fills six values but a save writes two, so a change made in the program to the
 * other four lasts only as long as the object.
 */
#include "settings/OtherSettings.h"

#include "settings/Settings.h"

// The in-class initialisers copy these strings, so an object of this class must not be built
// before they are.
const QString TOtherSettings::DefaultWebSite = QStringLiteral("https://qmplayer.example.org/");
const QString TOtherSettings::DefaultEMail = QStringLiteral("author@qmplayer.example.org");
const QString TOtherSettings::DefaultDonateURL
    = QStringLiteral("https://qmplayer.example.org/donate");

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
    WebSite = store.ReadString(section, QStringLiteral("WebSite"), DefaultWebSite);
    EMail = store.ReadString(section, QStringLiteral("EMail"), DefaultEMail);
    DonateURL = store.ReadString(section, QStringLiteral("DonateURL"), DefaultDonateURL);
    VideoOutput = store.ReadString(section, QStringLiteral("VideoOutput"), QString());
}

void TOtherSettings::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TOtherSettings::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    // The section is not erased first: that would drop the four values this method does not write
    // back.
    store.WriteInteger(section, QStringLiteral("Volume"), Volume);
    store.WriteString(section, QStringLiteral("LangFile"), LangFile);
    store.UpdateFile();
}

void TOtherSettings::Save() { SaveToRegistry(RegistryKey, SectionName); }
