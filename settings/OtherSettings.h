#pragma once

#include <QString>

// Section "OTHER": volume, language file, the addresses the About and donation windows open,
// and the video output.
class TOtherSettings {
public:
    TOtherSettings(const QString& registryKey, const QString& sectionName);

    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();

    QString SectionName;
    QString RegistryKey;
    int Volume = 50;
    // File name with extension, without folder, of a language file in the program's folder;
    // empty for the built-in texts.
    QString LangFile;
    // The product's web page, the author's mail address (without "mailto:") and the donation
    // payment page. An empty one opens nothing. Read only: the program never writes them, so
    // the file holds them only where someone chose other addresses, and new defaults reach
    // everyone else.
    QString WebSite = DefaultWebSite;
    QString EMail = DefaultEMail;
    QString DonateURL = DefaultDonateURL;

    static const QString DefaultWebSite;
    static const QString DefaultEMail;
    static const QString DefaultDonateURL;

    // The video sink forced for every item ("glimagesink", "xvimagesink", "ximagesink"); empty
    // or "auto" lets the display decide. Read only, like the addresses.
    QString VideoOutput;
};
