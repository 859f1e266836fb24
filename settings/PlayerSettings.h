#pragma once

#include <QString>

// Section "PLAYER": instance, window and end-of-playback options.
class TPlayerSettings {
public:
    TPlayerSettings(const QString& registryKey, const QString& sectionName);

    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();

    bool ExitFullScreenAtTheEndOfPlayBack = true;
    bool AllowMultipleInstances = false;
    bool OpenFilesInFullScreen = false;
    bool AlwaysOnTop = false;
    // 0: the full path of an item is shown; 1: only its file name.
    quint8 DisplayFileName = 1;
    QString SectionName;
    QString RegistryKey;
    bool CloseAtTheEndOfPlayBack = false;
    bool ShutDownAtTheEndOfPlayBack = false;
    bool RememberPlayList = false;
};
