#pragma once

// The filter catalogue: the filters the media framework can create, each with its display name
// and class identifier, from which the user builds user graphs. The display name is the
// factory's long name; a long name several factories share is followed by the factory's name
// ("Video test source (gltestsrc)"), so that no two entries look alike.

#include "engine/QmObjectList.h"

#include <QString>
#include <QUuid>

class TDSFilter {
public:
    QString Name;
    QUuid CLSID;

    void Clear()
    {
        Name.clear();
        CLSID = QUuid();
    }
};

class TDSFilterList : public TQmObjectList<TDSFilter> {
public:
    // Rebuilds the list from GStreamer's registry of element factories, in a stable order;
    // empty when GStreamer cannot start.
    void Refresh();
};
