#include "engine/QmOverlayMedia.h"

#include "engine/QmFilterClass.h"

void InsertOverlay(IGraphBuilder* graph)
{
    if (!graph || FindFilterByClsid(graph, CLSID_OverlayMixer))
        return;
    const TQmFilter renderer = graph->FindFilterByName(QStringLiteral("Video Renderer"));
    if (!renderer)
        return;
    const TQmFilter mixer = CreateFilter(CLSID_OverlayMixer);
    graph->AddFilter(mixer, QStringLiteral("Overlay Mixer"));
    InsertOverlayMixer(mixer, renderer, graph);
}

void TQmOverlayMDAPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    OpenWith(fileName, filters, [this] { InsertOverlay(Graph->GetGraphBuilder().get()); });
}

void TQmOverlayDVDPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    OpenWith(fileName, filters, [this] { InsertOverlay(Graph->GetGraphBuilder().get()); });
}
