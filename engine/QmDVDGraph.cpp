#include "engine/QmDVDGraph.h"

#include "i18n/LngMgr.h"

#include <QFileInfo>

TQmDVDGraph::TQmDVDGraph(TQmGraphErrorEvent onError)
    : TQmCustomGraph(std::move(onError))
{
    DvdGraphBuilder = CreateDvdGraphBuilder();
    if (!DvdGraphBuilder)
        ReportError(Translate(QStringLiteral("S_ERR_FAIL_CREATE_DVDGRAPH_BUILDER"),
            QStringLiteral("Failed to create DVD GraphBuilder!")));
    std::shared_ptr<IGraphBuilder> graph;
    if (!DvdGraphBuilder->GetFiltergraph(graph) || !graph)
        ReportError(Translate(QStringLiteral("S_ERR_FAIL_GET_GRAPH_BUILDER"),
            QStringLiteral("Failed to get GraphBuilder!")));
    // The graph published is the one that plays.
    RevokeGraphFromRot(RotCookie);
    GraphBuilder = std::move(graph);
    RegisterGraphInRot(GraphBuilder, RotCookie);
}

TQmDVDGraph::~TQmDVDGraph()
{
    // The navigator's commands end and the graph stops before the filters leave it, whoever
    // still holds the navigator's interfaces.
    if (DvdGraphBuilder)
        DvdGraphBuilder->Shutdown();
    DvdGraphBuilder.reset();
}

void TQmDVDGraph::RenderMedia(const QString& fileName, bool insertFilters)
{
    if (insertFilters)
        InsertFilters(fileName);
    if (!DvdGraphBuilder->RenderDvdVideoVolume(
            QFileInfo(fileName).absolutePath(), AM_DVD_HWDEC_PREFER))
        ReportError(Translate(QStringLiteral("S_ERR_FAIL_TO_RENDER_GRAPH"),
            QStringLiteral("Failed to render Graph!")));
}
