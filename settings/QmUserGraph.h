#pragma once

#include "engine/QmGraphFilter.h"
#include "engine/QmObjectList.h"
#include "engine/QmPlayerConst.h"

#include <QString>

// A user graph: the filters put into the graph before a file of extension Ext is rendered, and
// the media type that picks the kind of player.
//
// Text form: Name|MediaType|Ext|Filters, the filters as Name={CLSID} joined by ";". The form has
// no escapes: a "|" in a name or extension, or ";" or "=" in a filter name, do not read back.
class TUserGraph {
public:
    TUserGraph() = default;
    TUserGraph(const TUserGraph&) = delete;
    TUserGraph& operator=(const TUserGraph&) = delete;

    void Clear();
    // A deep copy of source.
    void Assign(const TUserGraph& source);
    // Raises "Invalid graph format!" for a malformed text and "'%s' is not a valid GUID value"
    // for a filter entry whose identifier does not convert; the graph then holds what was read
    // before the error.
    void LoadFromString(const QString& text);
    QString SaveToString() const;

    // File extension without the leading dot, matched without regard to case.
    QString Ext;
    QString Name;
    TQmGraphFilterList Filters;
    TQmMediaType MediaType = mtVideo;
};

// Owns its graphs. Names and extensions are kept unique by the options dialog, not here.
class TUserGraphList : public TQmObjectList<TUserGraph> {
public:
    // Replaces the graphs with deep copies of source's.
    void Assign(const TUserGraphList& source);
    // First graph whose Ext, or Name, equals the text without regard to case; -1 when none.
    int IndexOfExt(const QString& ext) const;
    int IndexOfName(const QString& name) const;
};
