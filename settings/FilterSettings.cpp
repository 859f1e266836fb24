#include "settings/FilterSettings.h"

#include "settings/Settings.h"

namespace {
const QString VMRTypeName = QStringLiteral("VMRType");
}

TFilterSettings::TFilterSettings(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

void TFilterSettings::LoadFromRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    const QStringList names = store.ReadSection(section);
    // The renderer mode first, so a broken graph entry cannot keep it from being read.
    for (const QString& name : names) {
        if (name.compare(VMRTypeName, Qt::CaseInsensitive) == 0) {
            const int type = store.ReadInteger(section, name, 1);
            VMRType = type >= 1 && type <= 3 ? static_cast<quint8>(type) : 0;
        }
    }
    for (const QString& name : names) {
        if (name.compare(VMRTypeName, Qt::CaseInsensitive) == 0)
            continue;
        auto graph = std::make_unique<TUserGraph>();
        graph->LoadFromString(store.ReadString(section, name, QString()));
        UniqueName(*graph);
        UserGraphs.Add(std::move(graph));
    }
}

void TFilterSettings::UniqueName(TUserGraph& graph) const
{
    // The options dialog keeps names unique; a hand-edited store may not, and a name both graphs
    // answer to would let the dialog take one for the other. A later graph of a taken name gets
    // a number, so both stay.
    if (UserGraphs.IndexOfName(graph.Name) < 0)
        return;
    const QString name = graph.Name;
    for (int n = 2;; ++n) {
        graph.Name = name + QStringLiteral(" (%1)").arg(n);
        if (UserGraphs.IndexOfName(graph.Name) < 0)
            return;
    }
}

void TFilterSettings::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TFilterSettings::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    store.EraseSection(section);
    store.WriteInteger(section, VMRTypeName, VMRType);
    for (int i = 0; i < UserGraphs.Count(); ++i) {
        store.WriteString(section, QStringLiteral("GRF%1").arg(i, 3, 10, QChar(u'0')),
            UserGraphs.Items(i)->SaveToString());
    }
    store.UpdateFile();
}

void TFilterSettings::Save() { SaveToRegistry(RegistryKey, SectionName); }
