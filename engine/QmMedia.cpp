/*
 * Opens a media file in two halves: a graph is built and its rendering begun, then the rendering
 * is finished and the seeking format, duration and video size are read from it. Begin may run the
 * first half early; Open with the same file name picks that graph up, and with another name starts
 * afresh. Positions and durations are whole seconds outside and are scaled by TimeDivisor, so
 * SelectTimeFormat has to run before they mean anything.
 */
#include "engine/QmMedia.h"

#include <QScopeGuard>

#include <exception>
#include <utility>

namespace {

// Media-time units (100 ns) in 100 seconds, the span the frame rate is measured over.
constexpr qint64 HundredSeconds = 1000000000;
constexpr double MediaTimePerSecond = 10000000.0;

} // namespace

TQmMDAPlayer::TQmMDAPlayer(QObject* owner)
    : TQmGraphPlayer(owner)
{
}

// Gives -1 when the position cannot be had; otherwise drops the fraction, so frame 274 at 25 per
// second is second 10.
qint64 TQmMDAPlayer::GetPosition() const
{
    qint64 position = 0;
    if (!MediaSeeking || !MediaSeeking->GetCurrentPosition(position) || TimeDivisor <= 0)
        return -1;
    return static_cast<qint64>(position / TimeDivisor);
}

void TQmMDAPlayer::SetPosition(qint64 seconds)
{
    if (MediaSeeking)
        MediaSeeking->SetPositions(static_cast<qint64>(seconds * TimeDivisor));
}

void TQmMDAPlayer::AcquireInterfaces()
{
    // Taken before the graph is built: the graph answers for them whatever it will hold.
    if (AcquireGraphInterfaces())
        MediaEvent->SetNotifyFlags(0);
}

void TQmMDAPlayer::ReleaseInterfaces() { ReleaseGraphInterfaces(); }

bool TQmMDAPlayer::Begin(
    const QString& fileName, const TQmGraphFilterList* filters, std::optional<int> soundVolume)
{
    // An error here comes again when Open does the same, and is reported there.
    const TQmErrorCallback onError = std::exchange(OnError, nullptr);
    // Puts the handler back on both ways out, before the later Open needs it to report.
    const auto restore = qScopeGuard([&] { OnError = onError; });
    try {
        StartRender(fileName, filters,
            soundVolume ? std::optional(VolumeToDecibels(*soundVolume)) : std::nullopt);
    } catch (const std::exception&) {
        Abandon();
        return false;
    }
    BegunFile = fileName;
    return true;
}

void TQmMDAPlayer::StartRender(
    const QString& fileName, const TQmGraphFilterList* filters, std::optional<int> soundVolume)
{
    PrepareGraph(fileName, filters);
    Graph->GetGraphBuilder()->BeginRenderFile(fileName, soundVolume);
}

void TQmMDAPlayer::Render(const QString& fileName, const TQmGraphFilterList* filters)
{
    // Taken out before anything can fail, so one Begin serves one Render at most.
    const QString begunFile = std::exchange(BegunFile, QString());
    const bool begun = Graph && !begunFile.isEmpty() && begunFile == fileName;
    try {
        if (!begun)
            StartRender(fileName, filters, std::nullopt);
        Graph->RenderMedia(fileName, false);
        AfterRender();
    } catch (...) {
        Abandon();
        // Open must not go on to read from a graph that is gone.
        throw;
    }
}

void TQmMDAPlayer::NewGraph()
{
    Graph = std::make_unique<TQmMediaGraph>(
        [this](TQmCustomGraph* graph, const QString& text) { GraphError(graph, text); });
}

void TQmMDAPlayer::PrepareGraph(const QString& fileName, const TQmGraphFilterList* filters)
{
    NewGraph();
    if (filters) {
        for (const auto& filter : *filters)
            Graph->AddUserFilter(*filter);
    }
    AcquireInterfaces();
    // The user's filters and the interfaces are in place by now, so an override can look through
    // Graph->Filters.
    BeforeRender();
    Graph->InsertFilters(fileName);
}

void TQmMDAPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    Render(fileName, filters);
    MixerPinConfig = GetMixerPinConfig(Graph->GetGraphBuilder().get());
    if (MediaSeeking) {
        // Sets TimeDivisor, which QueryDuration divides by.
        SelectTimeFormat();
        Duration = QueryDuration();
    }
    SetOwnerWindow(OwnerWindow);
    ReadVideoSize();
    SetState(psOpened);
}

void TQmMDAPlayer::SelectTimeFormat()
{
    if (MediaSeeking->IsFormatSupported(TIME_FORMAT_FRAME)) {
        if (!MediaSeeking->IsUsingTimeFormat(TIME_FORMAT_FRAME))
            MediaSeeking->SetTimeFormat(TIME_FORMAT_FRAME);
        qint64 frames = 0;
        // Asks how many frames 100 seconds hold, which keeps two decimals of the rate: 2997 frames
        // give 29.97, 2500 give 25.
        if (MediaSeeking->ConvertTimeFormat(
                frames, TIME_FORMAT_FRAME, HundredSeconds, TIME_FORMAT_MEDIA_TIME)
            && frames > 0) {
            TimeDivisor = frames / 100.0;
            return;
        }
    }
    // Also where the frame count cannot be had: positions then stay meaningful.
    TimeDivisor = MediaTimePerSecond;
    if (!MediaSeeking->IsUsingTimeFormat(TIME_FORMAT_MEDIA_TIME))
        MediaSeeking->SetTimeFormat(TIME_FORMAT_MEDIA_TIME);
}

qint64 TQmMDAPlayer::QueryDuration() const
{
    qint64 duration = 0;
    if (!MediaSeeking || TimeDivisor <= 0)
        return 0;
    MediaSeeking->GetDuration(duration);
    return static_cast<qint64>(duration / TimeDivisor);
}

void TQmMDAPlayer::Stop()
{
    if (State == psClosed || State == psStopped || !MediaControl)
        return;
    MediaControl->Stop();
    // Rewound between the stop and the pause, so the pause cues the start and not the place
    // playback had reached.
    SetPosition(0);
    FitVideo();
    MediaControl->Pause();
    FitVideo();
    SetState(psStopped);
    MediaControl->Stop();
}
