#pragma once

// Graph builder objects: one owns the graph of the item a player opens, with a copy of the
// item's user filters, which it puts into the graph before it renders the item.

#include "engine/QmGraphFilter.h"
#include "engine/QmPlayerCommon.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TQmCustomGraph;

// "Missing: " and what is, translated.
QString MissingText(const std::vector<TQmMissingPlugin>& missing);

// Receives a graph builder's error texts (already translated).
using TQmGraphErrorEvent = std::function<void(TQmCustomGraph* sender, const QString& text)>;

class TQmCustomGraph {
public:
    // Starts the media framework, creates the graph and publishes it (RegisterGraphInRot).
    // onError is in place before anything can fail: a failure reaches it, then construction
    // ends with the silent abort (EQmAbort).
    explicit TQmCustomGraph(TQmGraphErrorEvent onError);
    // Clears the graph and releases it.
    virtual ~TQmCustomGraph();
    TQmCustomGraph(const TQmCustomGraph&) = delete;
    TQmCustomGraph& operator=(const TQmCustomGraph&) = delete;

    // Puts the user filters into the graph, in order: a source for fileName for an entry of
    // CLSID_AsyncReader or CLSID_URLReader, otherwise an element of the entry's class. A filter
    // that cannot be made or added leaves an empty slot and is not reported.
    virtual void InsertFilters(const QString& fileName);
    // Withdraws the graph's publication, stops it and takes every filter out.
    virtual void ClearGraph();
    virtual std::shared_ptr<IGraphBuilder> GetGraphBuilder() const { return GraphBuilder; }
    // Builds the graph that plays fileName; a failure goes through ReportError.
    virtual void RenderMedia(const QString& fileName, bool insertFilters) = 0;

    // Appends a copy of filter to Filters; EQmError when a filter of that name (in any letter
    // case) is there already.
    void AddUserFilter(const TQmGraphFilter& filter);
    // OnError (this, text) when set, then the silent abort.
    [[noreturn]] void ReportError(const QString& text);

    TQmGraphFilterList Filters;
    TQmGraphErrorEvent OnError;
    // What the last RenderMedia found no installed element for, whether it failed or not.
    std::vector<TQmMissingPlugin> MissingPlugins;

protected:
    quint32 RotCookie = 0;
    std::shared_ptr<IGraphBuilder> GraphBuilder;
    // The filters InsertFilters made, index for index with Filters.
    TFilterArray FilterObjects;
};

// The graph builder of the file players.
class TQmMediaGraph : public TQmCustomGraph {
public:
    using TQmCustomGraph::TQmCustomGraph;
    void RenderMedia(const QString& fileName, bool insertFilters) override;
};
