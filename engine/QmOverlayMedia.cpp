#include "engine/QmOverlayMedia.h"

#include "engine/QmFilterClass.h"
#include "engine/QmGraphFilter.h"
#include "engine/QmGstGraph.h"

#include <algorithm>
#include <utility>

namespace {

bool ListsOverlayMixer(const TQmGraphFilterList* filters)
{
    return filters && std::any_of(filters->begin(), filters->end(), [](const auto& filter) {
        return filter->CLSID == CLSID_OverlayMixer;
    });
}

// A mixer in the graph before the file is rendered is linked as the picture's chain is built;
// put in afterwards, it costs stopping, rebuilding and prerolling that chain again. None when
// the user's filters bring a mixer of their own.
TQmFilter PlaceOverlay(IGraphBuilder* graph, const TQmGraphFilterList* filters)
{
    auto* builder = dynamic_cast<TQmGstGraph*>(graph);
    if (!builder || ListsOverlayMixer(filters))
        return {};
    const TQmFilter mixer = CreateFilter(CLSID_OverlayMixer);
    return builder->AddRendererFilter(mixer, QStringLiteral("Overlay Mixer")) ? mixer : TQmFilter();
}

bool IsLinked(const TQmFilter& filter)
{
    const std::vector<TQmPin> pins = filter.EnumPins();
    return std::any_of(pins.begin(), pins.end(), [](const TQmPin& pin) {
        return pin.QueryDirection() == PINDIR_INPUT && pin.ConnectedTo();
    });
}

} // namespace

void InsertOverlay(IGraphBuilder* graph, const TQmFilter& placed)
{
    if (!graph)
        return;
    // Placed before the render but left out of the graph built (no video, or a renderer of the
    // user's): it goes, and the mixer is put in the usual way where it fits.
    if (placed && !IsLinked(placed))
        graph->RemoveFilter(placed);
    if (FindFilterByClsid(graph, CLSID_OverlayMixer))
        return;
    const TQmFilter renderer = graph->FindFilterByName(QStringLiteral("Video Renderer"));
    if (!renderer)
        return;
    const TQmFilter mixer = CreateFilter(CLSID_OverlayMixer);
    graph->AddFilter(mixer, QStringLiteral("Overlay Mixer"));
    InsertOverlayMixer(mixer, renderer, graph);
}

void TQmOverlayMDAPlayer::BeforeRender()
{
    // The graph holds a copy of the user's filters by now.
    Placed = PlaceOverlay(Graph->GetGraphBuilder().get(), &Graph->Filters);
}

void TQmOverlayMDAPlayer::AfterRender()
{
    InsertOverlay(Graph->GetGraphBuilder().get(), std::exchange(Placed, {}));
}

void TQmOverlayDVDPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    OpenWith(fileName, filters, [this] { InsertOverlay(Graph->GetGraphBuilder().get()); });
}
