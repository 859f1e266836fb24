#pragma once

#include <QString>

// Section "PLAYBACK": repeat, auto-zoom, seek and volume steps.
class TPlayBackSettings {
public:
    TPlayBackSettings(const QString& registryKey, const QString& sectionName);

    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();

    QString SectionName;
    QString RegistryKey;
    bool RepeatPlayList = false;
    // Percent of the video's own size the window fits its video panel to.
    int AutoZoom = 100;
    // Seconds.
    int VideoIncStep = 0;
    // Volume points.
    int AudioIncStep = 0;
};
