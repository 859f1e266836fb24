#include "engine/QmMedia.h"

#include "engine/QmVideoWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Media-time units (100 ns) in 100 seconds, the span the frame rate is measured over.
constexpr qint64 HundredSeconds = 1000000000;
constexpr double MediaTimePerSecond = 10000000.0;

} // namespace

TQmMDAPlayer::TQmMDAPlayer(QObject* owner)
    : TQmCustomMDAPlayer(owner)
{
}

double TQmMDAPlayer::GetAspectRatio() const
{
    if (GetVideoWidth() < 1 || GetVideoHeight() < 1)
        return 4.0 / 3.0;
    return static_cast<double>(GetVideoWidth()) / GetVideoHeight();
}

qint64 TQmMDAPlayer::GetPosition() const
{
    qint64 position = 0;
    if (!MediaSeeking || !MediaSeeking->GetCurrentPosition(position) || TimeDivisor <= 0)
        return -1;
    return static_cast<qint64>(position / TimeDivisor);
}

bool TQmMDAPlayer::IsCursorHidden() const
{
    bool hidden = false;
    return VideoWindow && VideoWindow->IsCursorHidden(hidden) && hidden;
}

int TQmMDAPlayer::GetVolume() const
{
    int decibels = 0;
    if (!BasicAudio || !BasicAudio->get_Volume(decibels))
        return -1;
    return DecibelsToVolume(decibels);
}

void TQmMDAPlayer::SetPosition(qint64 seconds)
{
    if (MediaSeeking)
        MediaSeeking->SetPositions(static_cast<qint64>(seconds * TimeDivisor));
}

void TQmMDAPlayer::HideCursor(bool hide)
{
    if (VideoWindow)
        VideoWindow->HideCursor(hide);
}

void TQmMDAPlayer::SetVolume(int volume)
{
    if (BasicAudio)
        BasicAudio->put_Volume(VolumeToDecibels(volume));
}

void TQmMDAPlayer::AcquireInterfaces()
{
    // Taken before the graph is built: the graph answers for them whatever it will hold.
    const std::shared_ptr<IGraphBuilder> graph = Graph->GetGraphBuilder();
    MediaEvent = graph->QueryInterface<IMediaEventEx>();
    if (MediaEvent)
        VideoWindow = graph->QueryInterface<IVideoWindow>();
    if (VideoWindow)
        MediaControl = graph->QueryInterface<IMediaControl>();
    if (MediaControl)
        MediaSeeking = graph->QueryInterface<IMediaSeeking>();
    if (MediaSeeking)
        BasicAudio = graph->QueryInterface<IBasicAudio>();
    if (BasicAudio)
        BasicVideo = graph->QueryInterface<IBasicVideo2>();
    if (BasicVideo) {
        MediaEvent->SetNotifyWindow(EventWindow.get(), WM_GRAPHNOTIFY,
            reinterpret_cast<quintptr>(static_cast<TQmCustomPlayer*>(this)));
        MediaEvent->SetNotifyFlags(0);
    }
}

void TQmMDAPlayer::ReleaseInterfaces()
{
    MediaSeeking.reset();
    BasicAudio.reset();
    BasicVideo.reset();
    VideoWindow.reset();
    MediaEvent.reset();
    MediaControl.reset();
    MixerPinConfig.reset();
}

void TQmMDAPlayer::ProcessGraphEvents()
{
    if (!MediaEvent)
        return;
    try {
        int eventCode = 0;
        int param1 = 0;
        int param2 = 0;
        if (!MediaEvent->GetEvent(eventCode, param1, param2))
            return;
        // A copy: the receiver may delete the player, and with it OnGraphEvent, while it runs.
        if (const TQmGraphEventCallback receiver = OnGraphEvent)
            receiver(eventCode, param1, param2);
    } catch (...) {
        // An event is nobody's error: whatever the receiver threw ends here.
    }
}

void TQmMDAPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    try {
        Graph = std::make_unique<TQmMediaGraph>(
            [this](TQmCustomGraph* graph, const QString& text) { GraphError(graph, text); });
        if (filters) {
            for (const auto& filter : *filters)
                Graph->AddUserFilter(*filter);
        }
        AcquireInterfaces();
        Graph->RenderMedia(fileName, true);
    } catch (...) {
        Abandon();
        throw;
    }
    MixerPinConfig = GetMixerPinConfig(Graph->GetGraphBuilder().get());
    if (MediaSeeking) {
        SelectTimeFormat();
        Duration = QueryDuration();
    }
    SetOwnerWindow(OwnerWindow);
    if (BasicVideo) {
        int height = 0;
        int width = 0;
        VideoHeight = BasicVideo->get_VideoHeight(height) ? height : 0;
        VideoWidth = BasicVideo->get_VideoWidth(width) ? width : 0;
    }
    SetState(psOpened);
}

void TQmMDAPlayer::SelectTimeFormat()
{
    if (MediaSeeking->IsFormatSupported(TIME_FORMAT_FRAME)) {
        if (!MediaSeeking->IsUsingTimeFormat(TIME_FORMAT_FRAME))
            MediaSeeking->SetTimeFormat(TIME_FORMAT_FRAME);
        qint64 frames = 0;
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

void TQmMDAPlayer::Abandon()
{
    if (MediaEvent)
        MediaEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
    Graph.reset();
    ReleaseInterfaces();
}

void TQmMDAPlayer::Close()
{
    if (MediaControl)
        MediaControl->Stop();
    if (MediaEvent) {
        MediaEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
        MediaEvent->SetNotifyWindow(nullptr, QEvent::None, 0);
    }
    if (VideoWindow) {
        VideoWindow->put_Visible(false);
        VideoWindow->put_Owner(0);
    }
    Graph.reset();
    ReleaseInterfaces();
}

void TQmMDAPlayer::SetOwnerWindow(WId window)
{
    OwnerWindow = window;
    if (!VideoWindow)
        return;
    VideoWindow->put_Owner(window);
    VideoWindow->put_MessageDrain(window);
    VideoWindow->put_WindowStyle(window ? WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN : 0);
}

void TQmMDAPlayer::SetVideoRect(int left, int top, int width, int height)
{
    if (VideoWindow && State != psClosed)
        VideoWindow->SetWindowPosition(left, top, width, height);
}

void TQmMDAPlayer::GetVideoRect(int& left, int& top, int& width, int& height) const
{
    if (VideoWindow && State != psClosed)
        VideoWindow->GetWindowPosition(left, top, width, height);
}

void TQmMDAPlayer::FitVideo()
{
    if (State == psClosed || !VideoWindow || !HasVideo())
        return;
    const QSize owner = NativeWindowSize(OwnerWindow);
    const int w = owner.width();
    const int h = owner.height();
    if (w <= 0 || h <= 0 || VideoWidth == 0 || VideoHeight == 0)
        return;
    // Rounded half to even (the default rounding mode).
    const int height = std::min(
        h, static_cast<int>(std::nearbyint(static_cast<double>(VideoHeight) / VideoWidth * w)));
    SetVideoRect(0, (h - height) / 2, w, height);
}

qint64 TQmMDAPlayer::QueryDuration() const
{
    qint64 duration = 0;
    if (!MediaSeeking || TimeDivisor <= 0)
        return 0;
    MediaSeeking->GetDuration(duration);
    return static_cast<qint64>(duration / TimeDivisor);
}

void TQmMDAPlayer::TogglePlayPause()
{
    if (!MediaControl || State == psClosed)
        return;
    if (State == psPlaying) {
        MediaControl->Pause();
        SetState(psPaused);
    } else {
        MediaControl->Run();
        SetState(psPlaying);
    }
}

void TQmMDAPlayer::Play()
{
    if (MediaControl && (State == psPaused || State == psStopped || State == psOpened)) {
        MediaControl->Run();
        SetState(psPlaying);
    }
}

void TQmMDAPlayer::Pause()
{
    if (MediaControl && (State == psPlaying || State == psStopped || State == psOpened)) {
        MediaControl->Pause();
        SetState(psPaused);
    }
}

void TQmMDAPlayer::Stop()
{
    if (State == psClosed || State == psStopped || !MediaControl)
        return;
    MediaControl->Stop();
    SetPosition(0);
    FitVideo();
    MediaControl->Pause();
    FitVideo();
    SetState(psStopped);
    MediaControl->Stop();
}

bool TQmMDAPlayer::HasVideo() const
{
    const std::shared_ptr<IFilterGraph> graph = GetGraph();
    return graph
        && (graph->FindFilterByName(QStringLiteral("Video Renderer"))
            || graph->FindFilterByName(QStringLiteral("Video Mixing Renderer 9")));
}

void TQmMDAPlayer::SetVideoVisible(bool visible)
{
    if (VideoWindow)
        VideoWindow->put_Visible(visible);
}

void TQmMDAPlayer::GetColorControls(
    int& brightness, int& contrast, int& hue, int& saturation, int& gamma) const
{
    TDDColorControl control;
    control.dwFlags = 255;
    if (MixerPinConfig && MixerPinConfig->GetOverlaySurfaceColorControls(control)) {
        brightness = control.lBrightness;
        contrast = control.lContrast;
        hue = control.lHue;
        saturation = control.lSaturation;
        gamma = control.lGamma;
        return;
    }
    brightness = 750;
    contrast = 10000;
    hue = 0;
    saturation = 10000;
    gamma = 1;
}

void TQmMDAPlayer::SetColorControls(
    int brightness, int contrast, int hue, int saturation, int gamma)
{
    if (!MixerPinConfig)
        return;
    TDDColorControl control;
    control.dwFlags = DDCOLOR_BRIGHTNESS | DDCOLOR_CONTRAST | DDCOLOR_HUE | DDCOLOR_SATURATION
        | DDCOLOR_GAMMA | DDCOLOR_COLORENABLE;
    control.lBrightness = brightness;
    control.lContrast = contrast;
    control.lHue = hue;
    control.lSaturation = saturation;
    control.lGamma = gamma;
    control.lColorEnable = 1;
    MixerPinConfig->SetOverlaySurfaceColorControls(control);
}
