#pragma once

// The file player: plays a media file with the system's default renderers, the video in a
// native child window of the owner window (the video panel).

#include "engine/QmBaseMedia.h"

class TQmMDAPlayer : public TQmCustomMDAPlayer {
public:
    explicit TQmMDAPlayer(QObject* owner);

    // 4/3 without a video size.
    double GetAspectRatio() const override;
    qint64 GetPosition() const override;
    bool IsCursorHidden() const override;
    int GetVolume() const override;
    void SetPosition(qint64 seconds) override;
    void HideCursor(bool hide) override;
    void SetVolume(int volume) override;
    void AcquireInterfaces() override;
    void ReleaseInterfaces() override;
    // OnGraphEvent may close and delete the player: nothing of it is touched after the call.
    void ProcessGraphEvents() override;
    void Open(const QString& fileName, const TQmGraphFilterList* filters) override;
    void Close() override;
    void SetOwnerWindow(WId window) override;
    void SetVideoRect(int left, int top, int width, int height) override;
    void GetVideoRect(int& left, int& top, int& width, int& height) const override;
    // Fills the owner window's width and centres the video in its height, keeping the video's
    // proportion unless that is taller than the window.
    void FitVideo() override;
    qint64 QueryDuration() const override;
    void TogglePlayPause() override;
    void Play() override;
    void Pause() override;
    // Ends paused on the first frame at position 0.
    void Stop() override;
    bool HasVideo() const override;
    void SetVideoVisible(bool visible) override;
    // 750, 10000, 0, 10000, 1 unless a colour mixer is in the graph.
    void GetColorControls(
        int& brightness, int& contrast, int& hue, int& saturation, int& gamma) const override;
    void SetColorControls(
        int brightness, int contrast, int hue, int saturation, int gamma) override;

protected:
    // Frames where the video has a fixed rate (TimeDivisor: frames per second), media time
    // otherwise (TimeDivisor 10 000 000). Needs MediaSeeking.
    void SelectTimeFormat();
    // What Open leaves behind when it fails: no graph, no interfaces, no notifications.
    void Abandon();

    WId OwnerWindow = 0;
    std::shared_ptr<IMediaControl> MediaControl;
    std::shared_ptr<IMediaSeeking> MediaSeeking;
    std::shared_ptr<IBasicAudio> BasicAudio;
    std::shared_ptr<IBasicVideo2> BasicVideo;
    std::shared_ptr<IVideoWindow> VideoWindow;
    std::shared_ptr<IMediaEventEx> MediaEvent;
    std::shared_ptr<IMixerPinConfig2> MixerPinConfig;
};
