/*
 * Stores command shortcuts as text values in one registry section, numbered from 0 in list order.
 * Loading uses the numbers only to fetch the values: each text is parsed into a new entry and
 * passed to the overriding Add, so stored entries meet the same duplicate check as new ones.
 */
#include "settings/ShortCutSettings.h"

#include "i18n/QmFormat.h"
#include "settings/Settings.h"

QString TQmShortCut::SaveToString() const
{
    return Name + u'|' + Caption + u'|' + QString::number(ShortCut);
}

void TQmShortCut::LoadFromString(const QString& text)
{
    const QStringList fields = SplitDelimitedText(text, u'|');
    const bool endsWithSeparator = text.endsWith(u'|');
    // A text ending in the separator may split into two fields or three; both pass, as in
    // "Play|Play|".
    if (fields.size() != 3 && !(fields.size() == 2 && endsWithSeparator))
        RaiseTranslated(QStringLiteral("SInvalidPropertyValue"),
            QStringLiteral("Invalid property value \"%s\"!"), { text });
    Name = fields[0];
    Caption = fields[1];
    // Tested first because fields[2] may not exist here.
    if (endsWithSeparator) {
        ShortCut = 0;
    } else {
        bool ok = false;
        const int code = fields[2].toInt(&ok, 10);
        // An unreadable number means no shortcut, not an error. Only the low 16 bits stay: 65601
        // becomes 65.
        ShortCut = ok ? static_cast<TShortCut>(code & 0xFFFF) : 0;
    }
}

TQmShortCutList::TQmShortCutList(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

int TQmShortCutList::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Name == name)
            return i;
    }
    return -1;
}

int TQmShortCutList::Add(std::unique_ptr<TQmShortCut> item)
{
    // Reads the name, so item must not be null.
    if (IndexOf(item->Name) >= 0)
        RaiseTranslated(QStringLiteral("SDublicateValues"),
            QStringLiteral("Item caled \"%s\" already exist!"), { item->Name });
    return TQmObjectList<TQmShortCut>::Add(std::move(item));
}

void TQmShortCutList::LoadFromRegistry(const QString& key, const QString& section)
{
    Clear();
    TQmRegIniFile store(key);
    const QStringList names = store.ReadSection(section);
    for (const QString& name : names) {
        const QString text = store.ReadString(section, name, QString());
        if (text.isEmpty())
            continue;
        auto entry = std::make_unique<TQmShortCut>();
        entry->LoadFromString(text);
        Add(std::move(entry));
    }
}

void TQmShortCutList::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TQmShortCutList::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    // Without this, saving two entries over three would leave value "2" to be loaded again.
    store.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        store.WriteString(section, QString::number(i), Items(i)->SaveToString());
    store.UpdateFile();
}

void TQmShortCutList::Save() { SaveToRegistry(RegistryKey, SectionName); }
