/*
 * Copies, empties and searches the entries of a user filter list, and writes GUIDs as text. Copies
 * are deep, so each list owns its entries; searches run from the front, return the first match and
 * give -1 for none.
 */
#include "engine/QmGraphFilter.h"

void TQmGraphFilter::Clear()
{
    Name.clear();
    CLSID = QUuid();
    Reserved1 = QUuid();
    Reserved2 = QUuid();
}

void TQmGraphFilter::Assign(const TQmGraphFilter& source)
{
    Clear();
    CLSID = source.CLSID;
    Name = source.Name;
    Reserved1 = source.Reserved1;
    Reserved2 = source.Reserved2;
}

void Assign(TQmGraphFilterList& target, const TQmGraphFilterList& source)
{
    target.Clear();
    for (const auto& filter : source) {
        auto copy = std::make_unique<TQmGraphFilter>();
        copy->Assign(*filter);
        target.Add(std::move(copy));
    }
}

int IndexOfClsid(const TQmGraphFilterList& list, const QUuid& clsid)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Items(i)->CLSID == clsid)
            return i;
    }
    return -1;
}

int IndexOfName(const TQmGraphFilterList& list, const QString& name)
{
    // Both sides are lowered before the comparison; the wanted name needs it only once.
    const QString wanted = name.toLower();
    for (int i = 0; i < list.Count(); ++i) {
        if (QString::localeAwareCompare(list.Items(i)->Name.toLower(), wanted) == 0)
            return i;
    }
    return -1;
}

// QUuid writes lower-case digits, hence toUpper.
QString GuidToString(const QUuid& guid) { return guid.toString(QUuid::WithBraces).toUpper(); }
