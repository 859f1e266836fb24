/*
 * Plays files and DVDs with the picture painted by the owner's panel instead of a video window.
 * The template holds what both players share: it puts the windowless renderer into the graph,
 * fetches the graph's interfaces and the renderer's control, and passes window and rectangle
 * changes on to that control. Filters must be in the graph before the interfaces are acquired,
 * since the control is found by searching the graph. The file player acquires them while preparing
 * the graph, the DVD player after rendering the volume. Without a control, the rectangle and size
 * calls leave their values alone.
 */
#include "engine/QmVMRMedia.h"

#include "engine/QmDVDGraph.h"
#include "engine/QmFilterClass.h"
#include "engine/QmOverlayMedia.h"

#include <QWidget>

namespace {

// Null for 0 and for a window that is no widget of this process; callers then skip the panel.
QWidget* PanelOf(WId window) { return window ? QWidget::find(window) : nullptr; }

} // namespace

template <typename Base> bool TQmVMRPlayer<Base>::IsCursorHidden() const
{
    const QWidget* panel = PanelOf(this->OwnerWindow);
    return panel && panel->cursor().shape() == Qt::BlankCursor;
}

template <typename Base> void TQmVMRPlayer<Base>::HideCursor(bool hide)
{
    if (QWidget* panel = PanelOf(this->OwnerWindow))
        panel->setCursor(hide ? Qt::BlankCursor : Qt::ArrowCursor);
}

template <typename Base> void TQmVMRPlayer<Base>::ReleaseInterfaces()
{
    // The control holds a reference to the sink element, so the element can outlive the graph
    // until this reset.
    Base::ReleaseInterfaces();
    WindowlessControl.reset();
}

// Playback stops and notifications are silenced before the graph goes, so no event is posted for a
// player being torn down.
template <typename Base> void TQmVMRPlayer<Base>::Close()
{
    if (this->MediaControl)
        this->MediaControl->Stop();
    if (this->MediaEvent) {
        this->MediaEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
        this->MediaEvent->SetNotifyWindow(nullptr, QEvent::None, 0);
    }
    // Takes the event filter off the panel now; otherwise that waits for the sink's destruction,
    // which another reference can delay.
    if (WindowlessControl)
        WindowlessControl->SetVideoClippingWindow(0);
    this->Graph.reset();
    this->ReleaseInterfaces();
}

template <typename Base> void TQmVMRPlayer<Base>::SetOwnerWindow(WId window)
{
    // Kept even without a control, so that a later graph's renderer can be given the same window.
    this->OwnerWindow = window;
    if (WindowlessControl)
        WindowlessControl->SetVideoClippingWindow(window);
}

template <typename Base>
void TQmVMRPlayer<Base>::SetVideoRect(int left, int top, int width, int height)
{
    if (WindowlessControl && this->State != psClosed)
        WindowlessControl->SetVideoPosition(QRect(left, top, width, height));
}

template <typename Base>
void TQmVMRPlayer<Base>::GetVideoRect(int& left, int& top, int& width, int& height) const
{
    // The arguments stay untouched on failure. With no rectangle set yet, the result is 0, 0, 0,
    // 0, which the renderer treats as the whole window.
    QRect destination;
    if (!WindowlessControl || this->State == psClosed
        || !WindowlessControl->GetVideoPosition(destination))
        return;
    left = destination.left();
    top = destination.top();
    width = destination.width();
    height = destination.height();
}

template <typename Base> void TQmVMRPlayer<Base>::SetVideoVisible(bool visible)
{
    if (QWidget* panel = PanelOf(this->OwnerWindow))
        panel->setVisible(visible);
}

template <typename Base> bool TQmVMRPlayer<Base>::AcquireRendererInterfaces()
{
    // Needs Graph to be set. A failed query ends the chain, so callers may use MediaEvent
    // unchecked after true.
    const std::shared_ptr<IGraphBuilder> graph = this->Graph->GetGraphBuilder();
    this->MediaEvent = graph->template QueryInterface<IMediaEventEx>();
    if (this->MediaEvent)
        this->MediaControl = graph->template QueryInterface<IMediaControl>();
    if (this->MediaControl)
        this->MediaSeeking = graph->template QueryInterface<IMediaSeeking>();
    if (this->MediaSeeking)
        this->BasicAudio = graph->template QueryInterface<IBasicAudio>();
    if (!this->BasicAudio)
        return false;
    // Our renderer takes its single stream windowless from the start; there is nothing more
    // to set up before it is connected.
    WindowlessControl
        = WindowlessControlOf(FindFilterByClsid(graph.get(), CLSID_VideoMixingRenderer));
    return WindowlessControl != nullptr;
}

template <typename Base>
void TQmVMRPlayer<Base>::AddUserFiltersWithRenderer(const TQmGraphFilterList* filters)
{
    const QString renderer = QStringLiteral("Video Renderer");
    // A null list adds just the renderer. Names are matched without regard to case, so "VIDEO
    // RENDERER" is dropped too.
    for (int i = 0; filters && i < filters->Count(); ++i) {
        const TQmGraphFilter* filter = filters->Items(i);
        if (filter->Name.compare(renderer, Qt::CaseInsensitive) != 0
            && filter->Name.compare(QLatin1String("Video Mixing Renderer 9"), Qt::CaseInsensitive)
                != 0)
            this->Graph->AddUserFilter(*filter);
    }
    TQmGraphFilter vmr;
    vmr.Name = renderer;
    vmr.CLSID = CLSID_VideoMixingRenderer;
    this->Graph->AddUserFilter(vmr);
}

template <typename Base> void TQmVMRPlayer<Base>::ReadVideoSize()
{
    if (!WindowlessControl)
        return;
    WindowlessControl->SetAspectRatioMode(VMR_ARMODE_LETTER_BOX);
    int width = 0;
    int height = 0;
    // Fails until a format is negotiated, leaving the old size. A 720x576 frame with 16:15 pixels
    // gives 768x576.
    if (WindowlessControl->GetNativeVideoSize(width, height)) {
        this->VideoWidth = width;
        this->VideoHeight = height;
    }
}

// The member bodies are visible only here, so a further base needs its own instantiation.
template class TQmVMRPlayer<TQmMDAPlayer>;
template class TQmVMRPlayer<TQmDVDPlayer>;

void TQmVMRMDAPlayer::AcquireInterfaces()
{
    if (!AcquireRendererInterfaces())
        return;
    // The window and the player's pointer are set before flags of 0 turn notification on.
    MediaEvent->SetNotifyWindow(
        EventWindow.get(), WM_GRAPHNOTIFY, reinterpret_cast<quintptr>(this));
    MediaEvent->SetNotifyFlags(0);
}

void TQmVMRMDAPlayer::PrepareGraph(const QString& fileName, const TQmGraphFilterList* filters)
{
    NewGraph();
    AddUserFiltersWithRenderer(filters);
    // The renderer's control is taken from the filter put in here.
    Graph->InsertFilters(fileName);
    AcquireInterfaces();
}

void TQmVMRDVDPlayer::AcquireInterfaces()
{
    if (!AcquireRendererInterfaces() || !Graph)
        return;
    MediaEvent->SetNotifyWindow(
        EventWindow.get(), WM_GRAPHNOTIFY, reinterpret_cast<quintptr>(this));
    // The cast relies on Open having made the graph a TQmDVDGraph.
    const std::shared_ptr<IDvdGraphBuilder> builder
        = static_cast<TQmDVDGraph*>(Graph.get())->GetDvdGraphBuilder();
    // Every graph is without a closed-caption decoder.
    if (builder->GetDvdInterface(DvdInfo) && builder->GetDvdInterface(DvdControl))
        MediaEvent->SetNotifyFlags(0);
}

bool TQmVMRDVDPlayer::VideoArea(QRect& area) const
{
    const QWidget* panel = PanelOf(OwnerWindow);
    if (!WindowlessControl || !panel || !WindowlessControl->GetVideoPosition(area))
        return false;
    // An empty rectangle means the whole panel: in an 800x600 panel the area becomes 0, 0, 800,
    // 600.
    if (area.isEmpty())
        area = panel->rect();
    return true;
}

void TQmVMRDVDPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    try {
        Graph = std::make_unique<TQmDVDGraph>(
            [this](TQmCustomGraph* graph, const QString& text) { GraphError(graph, text); });
        AddUserFiltersWithRenderer(filters);
        Graph->InsertFilters(fileName);
        Graph->RenderMedia(fileName, false);
        // The DVD interfaces exist once the volume is rendered.
        AcquireInterfaces();
        SetPlaybackOptions();
    } catch (...) {
        // A failure while building or rendering gives up the partial graph, and the caller still
        // gets the exception.
        Abandon();
        throw;
    }
    const std::shared_ptr<IGraphBuilder> graph = Graph->GetGraphBuilder();
    if (const TQmFilter mixer = FindFilterByClsid(graph.get(), CLSID_OverlayMixer))
        RemoveOverlayMixer(mixer, graph.get());
    SelectTimeFormat();
    // The new control starts without a window; this hands it the stored one.
    SetOwnerWindow(OwnerWindow);
    ReadVideoSize();
    SetState(psOpened);
}
