#pragma once

#include <QString>

// Section "OTHER": volume and language file.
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
};
