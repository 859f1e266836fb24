#include "engine/QmGraph.h"

#include "engine/QmFilterClass.h"
#include "i18n/LngMgr.h"
#include "i18n/QmError.h"
#include "i18n/QmFormat.h"

TQmCustomGraph::TQmCustomGraph(TQmGraphErrorEvent onError)
    : OnError(std::move(onError))
{
    if (!InitMediaFramework())
        ReportError(Translate(
            QStringLiteral("S_ERR_FAIL_INIT_COM"), QStringLiteral("Failed to init COM!")));
    GraphBuilder = CreateFilterGraph();
    if (!GraphBuilder)
        ReportError(Translate(QStringLiteral("S_ERR_FAIL_CREATE_GRAPH_BUILDER"),
            QStringLiteral("Failed to create GraphBuilder!")));
    RegisterGraphInRot(GraphBuilder, RotCookie);
}

TQmCustomGraph::~TQmCustomGraph()
{
    Filters.Clear();
    ClearGraph();
    GraphBuilder.reset();
}

void TQmCustomGraph::InsertFilters(const QString& fileName)
{
    for (int i = 0; i < Filters.Count(); ++i) {
        const TQmGraphFilter* entry = Filters.Items(i);
        FilterObjects.resize(static_cast<size_t>(i) + 1);
        TQmFilter& filter = FilterObjects.back();
        if (entry->CLSID == CLSID_URLReader || entry->CLSID == CLSID_AsyncReader) {
            filter = GraphBuilder->AddSourceFilter(fileName, entry->Name);
        } else {
            filter = CreateFilter(entry->CLSID);
            GraphBuilder->AddFilter(filter, entry->Name);
        }
    }
}

void TQmCustomGraph::ClearGraph()
{
    if (GraphBuilder) {
        RevokeGraphFromRot(RotCookie);
        // GStreamer elements leave a graph stopped, whatever state the player left it in.
        GraphBuilder->Reset();
        for (const TQmFilter& filter : GraphBuilder->EnumFilters())
            GraphBuilder->RemoveFilter(filter);
    }
    FilterObjects.clear();
}

void TQmCustomGraph::AddUserFilter(const TQmGraphFilter& filter)
{
    if (IndexOfName(Filters, filter.Name) >= 0)
        RaiseTranslated(QStringLiteral("S_ERR_FILTER_EXIST"),
            QStringLiteral("Filter \"%s\" already exists!"), { filter.Name });
    auto copy = std::make_unique<TQmGraphFilter>();
    copy->Assign(filter);
    Filters.Add(std::move(copy));
}

void TQmCustomGraph::ReportError(const QString& text)
{
    if (OnError)
        OnError(this, text);
    throw EQmAbort();
}

void TQmMediaGraph::RenderMedia(const QString& fileName, bool insertFilters)
{
    if (insertFilters)
        InsertFilters(fileName);
    if (!GraphBuilder->RenderFile(fileName))
        ReportError(Translate(QStringLiteral("S_ERR_FAIL_TO_RENDER_GRAPH"),
            QStringLiteral("Failed to render Graph!")));
}
