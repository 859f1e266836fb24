/*
 * Implements what the players have in common: taking graph notifications from the event loop,
 * announcing state changes, reporting errors and answering questions about the open item. A
 * notification posted to the event window leads to ProcessGraphEvents of the player it names. Tag
 * and track queries reach the graph through GetGraph and an interface lookup, and give an empty
 * result when the player is closed or the graph lacks that interface.
 */
#include "engine/QmBaseMedia.h"

#include "i18n/QmError.h"

bool TQmEventWindow::event(QEvent* event)
{
    if (event->type() != WM_GRAPHNOTIFY)
        return QObject::event(event);
    // A zero Param is consumed without calling a player.
    if (const quintptr player = static_cast<TQmGraphNotifyEvent*>(event)->Param)
        reinterpret_cast<TQmCustomPlayer*>(player)->ProcessGraphEvents();
    return true;
}

TQmCustomPlayer::TQmCustomPlayer(QObject* owner)
    : Owner(owner)
    , EventWindow(std::make_unique<TQmEventWindow>())
{
    SetState(psClosed);
    EventWindow->setObjectName(QStringLiteral("DSEventWnd"));
}

TQmCustomPlayer::~TQmCustomPlayer() = default;

std::shared_ptr<IFilterGraph> TQmCustomPlayer::GetGraph() const
{
    return Graph ? Graph->GetGraphBuilder() : nullptr;
}

void TQmCustomPlayer::SetState(TQmPlayerState state)
{
    if (state == State)
        return;
    // Stored before the call, so that a handler asking GetState sees the new state.
    State = state;
    if (OnStateChange)
        OnStateChange(this);
}

void TQmCustomPlayer::RaiseError(const QString& text)
{
    if (OnError)
        OnError(this, text);
    throw EQmAbort();
}

TQmMediaTags TQmCustomPlayer::GetTags() const
{
    // A graph can still be held while psClosed, after a failed Open, so the state is tested as
    // well as the pointer.
    const std::shared_ptr<IFilterGraph> graph = State == psClosed ? nullptr : GetGraph();
    const auto tags = graph ? graph->QueryInterface<IMediaTags>() : nullptr;
    return tags ? tags->GetTags() : TQmMediaTags();
}

std::vector<TQmMissingPlugin> TQmCustomPlayer::GetMissingPlugins() const
{
    return Graph ? Graph->MissingPlugins : FailedMissing;
}

void TQmCustomPlayer::GraphError(TQmCustomGraph* graph, const QString& text)
{
    // Copied first because RaiseError does not return, and the list would go with the graph.
    if (graph)
        FailedMissing = graph->MissingPlugins;
    RaiseError(text);
}

std::shared_ptr<IStreamSelect> TQmCustomMDAPlayer::StreamSelect() const
{
    const std::shared_ptr<IFilterGraph> graph = State == psClosed ? nullptr : GetGraph();
    return graph ? graph->QueryInterface<IStreamSelect>() : nullptr;
}

std::vector<TQmTrack> TQmCustomMDAPlayer::GetTracks(TQmTrackKind kind) const
{
    const auto select = StreamSelect();
    return select ? select->GetTracks(kind) : std::vector<TQmTrack>();
}

int TQmCustomMDAPlayer::GetCurrentTrack(TQmTrackKind kind) const
{
    const auto select = StreamSelect();
    return select ? select->GetCurrentTrack(kind) : -1;
}

void TQmCustomMDAPlayer::SelectTrack(TQmTrackKind kind, int index)
{
    if (const auto select = StreamSelect())
        select->SelectTrack(kind, index);
}

bool TQmCustomMDAPlayer::OpenSubtitleFile(const QString& fileName)
{
    const auto select = StreamSelect();
    return select && select->AddSubtitleFile(fileName);
}
