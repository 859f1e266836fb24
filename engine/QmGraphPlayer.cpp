/*
 * Drives playback, volume, video placement, colours and event delivery through the interfaces a
 * player takes from its graph. AcquireGraphInterfaces fetches them once a graph exists; Close and
 * Abandon let go of them before they release the graph. In between, methods check the pointer they
 * need, so a call on a closed player does nothing or returns a default. Play, Pause and
 * TogglePlayPause move State along with the commands they give the graph.
 */
#include "engine/QmGraphPlayer.h"

#include "engine/QmPlayerCommon.h"
#include "engine/QmVideoWindow.h"

#include <algorithm>
#include <cmath>

template <typename Kind> double TQmGraphPlayer<Kind>::GetAspectRatio() const
{
    if (this->GetVideoWidth() < 1 || this->GetVideoHeight() < 1)
        return 4.0 / 3.0;
    // The cast keeps this from being an integer division: 1920 by 1080 gives about 1.78, not 1.
    return static_cast<double>(this->GetVideoWidth()) / this->GetVideoHeight();
}

template <typename Kind> bool TQmGraphPlayer<Kind>::IsCursorHidden() const
{
    bool hidden = false;
    // The flag counts only when the window could answer; otherwise the cursor is taken as visible.
    return VideoWindow && VideoWindow->IsCursorHidden(hidden) && hidden;
}

template <typename Kind> int TQmGraphPlayer<Kind>::GetVolume() const
{
    int decibels = 0;
    // -1 stands for a volume that cannot be read, which keeps it apart from a silent 0.
    if (!BasicAudio || !BasicAudio->get_Volume(decibels))
        return -1;
    return DecibelsToVolume(decibels);
}

template <typename Kind> void TQmGraphPlayer<Kind>::HideCursor(bool hide)
{
    if (VideoWindow)
        VideoWindow->HideCursor(hide);
}

template <typename Kind> void TQmGraphPlayer<Kind>::SetVolume(int volume)
{
    if (BasicAudio)
        BasicAudio->put_Volume(VolumeToDecibels(volume));
}

template <typename Kind> void TQmGraphPlayer<Kind>::ProcessGraphEvents()
{
    if (!MediaEvent)
        return;
    try {
        int eventCode = 0;
        int param1 = 0;
        int param2 = 0;
        // Takes at most one event per call.
        if (!MediaEvent->GetEvent(eventCode, param1, param2))
            return;
        // A copy: the receiver may delete the player, and with it OnGraphEvent, while it runs.
        if (const TQmGraphEventCallback receiver = this->OnGraphEvent)
            receiver(eventCode, param1, param2);
    } catch (...) {
        // An event is nobody's error: whatever the receiver threw ends here.
    }
}

template <typename Kind> void TQmGraphPlayer<Kind>::Abandon()
{
    // Notifications go off first, so that a player whose opening failed is not called about a
    // graph it is giving up. Unlike Close, this neither stops the graph nor touches the video
    // window.
    if (MediaEvent)
        MediaEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
    this->ReleaseInterfaces();
    this->Graph.reset();
}

template <typename Kind> void TQmGraphPlayer<Kind>::Close()
{
    if (MediaControl)
        MediaControl->Stop();
    if (MediaEvent) {
        MediaEvent->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
        MediaEvent->SetNotifyWindow(nullptr, QEvent::None, 0);
    }
    if (VideoWindow) {
        // Hidden before it loses its owner, or it could show up for a moment as a window of its
        // own.
        VideoWindow->put_Visible(false);
        VideoWindow->put_Owner(0);
    }
    // The interfaces first: a DVD navigator they hold must have stopped its commands before
    // the graph is cleared under it.
    this->ReleaseInterfaces();
    this->Graph.reset();
}

template <typename Kind> void TQmGraphPlayer<Kind>::SetOwnerWindow(WId window)
{
    // Kept even without a video window, because FitVideo measures the owner through it.
    OwnerWindow = window;
    if (!VideoWindow)
        return;
    VideoWindow->put_Owner(window);
    VideoWindow->put_MessageDrain(window);
    // The child style goes along with the owner: with no window to belong to, the style is
    // cleared.
    VideoWindow->put_WindowStyle(window ? WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN : 0);
}

template <typename Kind>
void TQmGraphPlayer<Kind>::SetVideoRect(int left, int top, int width, int height)
{
    if (VideoWindow && this->State != psClosed)
        VideoWindow->SetWindowPosition(left, top, width, height);
}

template <typename Kind>
void TQmGraphPlayer<Kind>::GetVideoRect(int& left, int& top, int& width, int& height) const
{
    // Otherwise the four arguments keep what the caller put in them, so they need initial values.
    if (VideoWindow && this->State != psClosed)
        VideoWindow->GetWindowPosition(left, top, width, height);
}

template <typename Kind> void TQmGraphPlayer<Kind>::FitVideo()
{
    if (this->State == psClosed || !HasVideoOutput() || !HasVideo())
        return;
    const QSize owner = NativeWindowSize(OwnerWindow);
    const int w = owner.width();
    const int h = owner.height();
    // A zero video width would be a division by zero below.
    if (w <= 0 || h <= 0 || this->VideoWidth == 0 || this->VideoHeight == 0)
        return;
    // Rounded half to even (the default rounding mode).
    const int height = std::min(h,
        static_cast<int>(
            std::nearbyint(static_cast<double>(this->VideoHeight) / this->VideoWidth * w)));
    // A 1920 by 1080 video in a 1000 by 800 window: 1080 / 1920 * 1000 is 562.5, rounded to the
    // even 562, and the top is (800 - 562) / 2 = 119. A video too tall for the window gets height
    // h and top 0, still at full width.
    SetVideoRect(0, (h - height) / 2, w, height);
}

template <typename Kind> void TQmGraphPlayer<Kind>::TogglePlayPause()
{
    if (!MediaControl || this->State == psClosed)
        return;
    // Every open state other than playing leads to playing, whereas Play accepts only the states
    // it lists.
    if (this->State == psPlaying) {
        MediaControl->Pause();
        this->SetState(psPaused);
    } else {
        MediaControl->Run();
        this->SetState(psPlaying);
    }
}

template <typename Kind> void TQmGraphPlayer<Kind>::Play()
{
    if (MediaControl
        && (this->State == psPaused || this->State == psStopped || this->State == psOpened)) {
        MediaControl->Run();
        this->SetState(psPlaying);
    }
}

template <typename Kind> void TQmGraphPlayer<Kind>::Pause()
{
    // Also accepted from stopped and opened, so an item can go to paused without having been
    // played. When already paused, no second state change is made.
    if (MediaControl
        && (this->State == psPlaying || this->State == psStopped || this->State == psOpened)) {
        MediaControl->Pause();
        this->SetState(psPaused);
    }
}

template <typename Kind> bool TQmGraphPlayer<Kind>::HasVideo() const
{
    // Goes by the renderer's name in the graph, not by the picture size. A renderer added under
    // another name counts as no video, and FitVideo then does nothing.
    const std::shared_ptr<IFilterGraph> graph = this->GetGraph();
    return graph
        && (graph->FindFilterByName(QStringLiteral("Video Renderer"))
            || graph->FindFilterByName(QStringLiteral("Video Mixing Renderer 9")));
}

template <typename Kind> void TQmGraphPlayer<Kind>::SetVideoVisible(bool visible)
{
    if (VideoWindow)
        VideoWindow->put_Visible(visible);
}

template <typename Kind>
void TQmGraphPlayer<Kind>::GetColorControls(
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
    // Reached without a mixer and also when the mixer fails to answer, so the outputs are set in
    // every case.
    brightness = 750;
    contrast = 10000;
    hue = 0;
    saturation = 10000;
    gamma = 1;
}

template <typename Kind>
void TQmGraphPlayer<Kind>::SetColorControls(
    int brightness, int contrast, int hue, int saturation, int gamma)
{
    if (!MixerPinConfig)
        return;
    TDDColorControl control;
    // The flags say which fields of the structure are valid; a field filled in below without its
    // flag would be ignored.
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

template <typename Kind> void TQmGraphPlayer<Kind>::ReadVideoSize()
{
    if (!BasicVideo)
        return;
    int height = 0;
    int width = 0;
    // Each dimension falls back to 0 by itself, and a 0 in either makes FitVideo leave the video
    // where it is.
    this->VideoHeight = BasicVideo->get_VideoHeight(height) ? height : 0;
    this->VideoWidth = BasicVideo->get_VideoWidth(width) ? width : 0;
}

template <typename Kind> bool TQmGraphPlayer<Kind>::AcquireGraphInterfaces()
{
    // Each interface is asked for only if the one before it was found, so the single check of
    // BasicVideo covers all six. That holds only if the pointers are empty on entry, and a new
    // interface has to join the chain. After a failure the ones already taken stay set until
    // ReleaseGraphInterfaces.
    const std::shared_ptr<IGraphBuilder> graph = this->Graph->GetGraphBuilder();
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
    if (!BasicVideo)
        return false;
    // The pointer is converted to TQmCustomPlayer before it becomes a number, so whoever turns it
    // back must use that same type; another class of the family could have a different address.
    MediaEvent->SetNotifyWindow(this->EventWindow.get(), WM_GRAPHNOTIFY,
        reinterpret_cast<quintptr>(static_cast<TQmCustomPlayer*>(this)));
    return true;
}

template <typename Kind> void TQmGraphPlayer<Kind>::ReleaseGraphInterfaces()
{
    MediaSeeking.reset();
    BasicAudio.reset();
    BasicVideo.reset();
    VideoWindow.reset();
    MediaEvent.reset();
    MediaControl.reset();
    // Not taken by AcquireGraphInterfaces, but it belongs to the same graph and must go with it;
    // HasColorControls is false from here on.
    MixerPinConfig.reset();
}

// The header declares these two as extern templates, so their code comes from here. Another kind
// needs a line in both places.
template class TQmGraphPlayer<TQmCustomMDAPlayer>;
template class TQmGraphPlayer<TQmCustomDVDPlayer>;
