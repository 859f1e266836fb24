#pragma once

#include <QString>

// Section "COLOR_CTRL": the saved colour controls, in the DirectDraw units the players apply.
class TColorCtrlSettings {
public:
    TColorCtrlSettings(const QString& registryKey, const QString& sectionName);

    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();

    QString SectionName;
    QString RegistryKey;
    int Gamma = 0;
    int Hue = 0;
    int Brightness = 0;
    int Contrast = 0;
    int Saturation = 0;
};
