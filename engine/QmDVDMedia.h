#pragma once

// The DVD player: plays the DVD-Video volume of an item's folder with the default renderers,
// the video in a native child window of the owner window, and carries out the DVD operations
// through the navigator (QmDVDNavigator.h). Transport, volume, video window and colour
// controls are the file player's (QmGraphPlayer.h).

#include "engine/QmDVDNavigator.h"
#include "engine/QmGraphPlayer.h"

#include <QRect>

class TQmDVDPlayer : public TQmGraphPlayer<TQmCustomDVDPlayer> {
public:
    explicit TQmDVDPlayer(QObject* owner);

    // Whole seconds into the current title; 0 in a menu.
    qint64 GetPosition() const override;
    void SetPosition(qint64 seconds) override;
    void AcquireInterfaces() override;
    void ReleaseInterfaces() override;
    void Open(const QString& fileName, const TQmGraphFilterList* filters) override;
    // The current title's length in whole seconds; 0 in a menu.
    qint64 QueryDuration() const override;
    // Sends the disc back to its beginning, held paused there.
    void Stop() override;

    int GetTitleCount() const override;
    int GetChapterCount(int title) const override;
    int GetCurrentChapter() const override;
    int GetCurrentTitle() const override;
    int GetAudioStreamCount() const override;
    int GetAudioLanguage(int stream) const override;
    int GetCurrentAudioStream() const override;
    int GetCurrentSubpictureStream() const override;
    bool IsSubpictureDisabled() const override;
    int GetSubpictureStreamCount() const override;
    int GetSubpictureLanguage(int stream) const override;
    void SetSubpictureState(bool disabled) override;
    int GetAngleCount() const override;
    int GetCurrentAngle() const override;
    void PlayChapterInTitle(int title, int chapter) override;
    void PlayChapter(int chapter) override;
    void PlayTitle(int title) override;
    void PlayPrevChapter() override;
    void PlayNextChapter() override;
    void ShowTitleMenu() override;
    void ShowRootMenu() override;
    void ShowSubpictureMenu() override;
    void ShowAudioMenu() override;
    void ShowAngleMenu() override;
    void ShowChapterMenu() override;
    void SelectAudioStream(int stream) override;
    void SelectSubpictureStream(int stream) override;
    void SelectAngle(int angle) override;
    void ActivateButton() override;
    void SelectRelativeButton(int direction) override;
    // point in video-window pixels; it selects what the picture shows under it, wherever the
    // picture lies in the window.
    void SelectAtPosition(const QPoint& point) override;
    void ActivateAtPosition(const QPoint& point) override;

protected:
    // Open, with afterRender run once the graph is rendered and set up, before the rest is
    // read from it.
    void OpenWith(const QString& fileName, const TQmGraphFilterList* filters,
        const std::function<void()>& afterRender);
    // Closed captions off (there is no line-21 decoder), the navigator's options on; the
    // error "Failed to set DVD Playback options" when they cannot be set.
    void SetPlaybackOptions();
    // Frames where the video has a fixed rate, media time otherwise; then Duration. Needs
    // MediaSeeking.
    void SelectTimeFormat();
    void ShowMenu(DVD_MENU_ID menu);
    // The disc's video pixel shown at point of the video window; false off the picture.
    bool ToVideoPixels(const QPoint& point, QPoint& pixel) const;
    // Where the picture is shown, in the coordinates of the points the player is handed.
    virtual bool VideoArea(QRect& area) const;

    std::shared_ptr<IDvdControl2> DvdControl;
    std::shared_ptr<IDvdInfo2> DvdInfo;
};
