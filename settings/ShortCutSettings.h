#pragma once

#include "engine/QmObjectList.h"

#include <QString>

// A keyboard shortcut as stored: low byte the Windows virtual-key code, 0x2000 Shift,
// 0x4000 Ctrl, 0x8000 Alt; 0 for none.
using TShortCut = quint16;

// One command's entry: its action name (the key), its caption as last taken from the action,
// and the user's shortcut. Text form: Name|Caption|ShortCut, without escapes.
class TQmShortCut {
public:
    QString SaveToString() const;
    // Raises "Invalid property value "%s"!" with the whole text when it is malformed.
    void LoadFromString(const QString& text);

    QString Caption;
    QString Name;
    TShortCut ShortCut = 0;
};

// Section "SHORTCUTS": one entry per command; names are unique, compared with regard to case.
class TQmShortCutList : public TQmObjectList<TQmShortCut> {
public:
    TQmShortCutList(const QString& registryKey, const QString& sectionName);

    // Index of the entry named exactly name; -1 when none.
    int IndexOf(const QString& name) const;
    // Takes the entry; raises "Item caled "%s" already exist!" when its name is in the list
    // already, and the entry is then freed.
    int Add(std::unique_ptr<TQmShortCut> item) override;

    // Replaces the entries with the stored ones; the first malformed or repeated entry stops
    // the load, keeping those before it.
    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    // Rewrites the whole section.
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();

    QString SectionName;
    QString RegistryKey;
};
