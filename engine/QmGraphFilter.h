#pragma once

#include "engine/QmObjectList.h"

#include <QString>
#include <QUuid>

// One filter of a user graph: the element is added to the pipeline under Name, made from the
// element factory that CLSID identifies.
class TQmGraphFilter {
public:
    TQmGraphFilter() { Clear(); }
    void Clear();
    void Assign(const TQmGraphFilter& source);

    QString Name;
    QUuid CLSID;
    // Carried along with the entry; nothing sets or reads them.
    QUuid Reserved1;
    QUuid Reserved2;
};

class TQmGraphFilterList : public TQmObjectList<TQmGraphFilter> { };

// Clears target, then appends a copy of every source entry in order.
void Assign(TQmGraphFilterList& target, const TQmGraphFilterList& source);
int IndexOfClsid(const TQmGraphFilterList& list, const QUuid& clsid);
// Case-insensitive, locale-aware.
int IndexOfName(const TQmGraphFilterList& list, const QString& name);
// The registry form of a GUID: braces, upper-case hexadecimal digits.
QString GuidToString(const QUuid& guid);
