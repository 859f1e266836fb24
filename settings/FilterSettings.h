#pragma once

#include "settings/QmUserGraph.h"

#include <QString>

// Section "FILTERS": the renderer mode and the user graphs (values GRF000, GRF001, …).
class TFilterSettings {
public:
    TFilterSettings(const QString& registryKey, const QString& sectionName);
    TFilterSettings(const TFilterSettings&) = delete;
    TFilterSettings& operator=(const TFilterSettings&) = delete;

    // Appends the stored graphs to UserGraphs (which is empty at start-up). Every value other
    // than VMRType is read as a graph, whatever its name; the first malformed one stops the load.
    // A graph whose name is taken already (without regard to case) is renamed "Name (2)", …
    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    // Rewrites the whole section.
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();

    QString SectionName;
    QString RegistryKey;
    // 0 default renderer, 1 overlay mixer, 2 windowless mixing renderer; 3 is kept as read and
    // selects the default renderer.
    quint8 VMRType = 1;
    TUserGraphList UserGraphs;

private:
    void UniqueName(TUserGraph& graph) const;
};
