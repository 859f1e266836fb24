#pragma once

// The player interface: one player object plays one item (a file, or a DVD volume) through a
// graph builder object, with a state machine, three callbacks and the graph events.
//
// How the main window uses a player (GUI thread only):
//   1. Create it (new TQmMDAPlayer(this), …), set OnError, OnGraphEvent and OnStateChange.
//   2. SetOwnerWindow(videoPanel->winId()): the video is shown in a native child window of that
//      panel, and the mouse events of the video reach the panel's own event handlers (see
//      IVideoWindow in QmFilterGraph.h). Before Open it only records the window.
//   3. Open(fileName, the user graph's filters or nullptr). A failure has been reported through
//      OnError by the time the silent abort (EQmAbort) leaves Open; the player is then psClosed
//      with nothing running. A duplicate filter name raises EQmError instead.
//   4. HasVideo, GetDuration, SetVolume, SetColorControls, FitVideo… then Play; GetPosition once
//      a second, SetPosition on seeks, FitVideo after the panel's size changes.
//   5. Close (while GetState is not psClosed), then delete the player, before the panel goes.
//
// Callbacks run on the GUI thread only, called from the player's operations or, for graph
// events, from the event loop (one call per event, in order). No GStreamer thread calls them.
//
// Times are whole seconds, -1 where no value is available; volume is 0..100; video rectangles
// are pixels in the owner window; colour controls are in the overlay mixer's units
// (brightness, contrast, hue, saturation, gamma).

#include "engine/QmFilterGraph.h"
#include "engine/QmGraph.h"
#include "engine/QmMediaTags.h"
#include "engine/QmStreamSelect.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>

enum TQmPlayerState : std::uint8_t {
    psClosed = 0,
    psPlaying = 1,
    psStopped = 2,
    psPaused = 3,
    psOpened = 4,
};

class TQmCustomPlayer;

using TQmGraphEventCallback = std::function<void(int eventCode, int param1, int param2)>;
using TQmErrorCallback = std::function<void(TQmCustomPlayer* sender, const QString& text)>;
using TQmStateChangeCallback = std::function<void(TQmCustomPlayer* sender)>;

// What a graph posts to a player's event window, once per queued event; the notification's
// Param is the player.
inline constexpr QEvent::Type WM_GRAPHNOTIFY = QEvent::Type(QEvent::User + 100);

// Receives the graph notifications of a player and has it take one event per notification.
// Not a window: Qt posts events to any object.
class TQmEventWindow : public QObject {
protected:
    bool event(QEvent* event) override;
};

class TQmCustomPlayer {
public:
    // owner is the main window; the player keeps it and uses it for nothing else.
    explicit TQmCustomPlayer(QObject* owner);
    // Frees a graph still held (after a failed Open), without callbacks.
    virtual ~TQmCustomPlayer();
    TQmCustomPlayer(const TQmCustomPlayer&) = delete;
    TQmCustomPlayer& operator=(const TQmCustomPlayer&) = delete;

    virtual double GetAspectRatio() const { return 0.0; }
    virtual qint64 GetPosition() const { return 0; }
    // The graph of the open item (for the file properties); none without one.
    virtual std::shared_ptr<IFilterGraph> GetGraph() const;
    // Native time units of the item per second.
    virtual double GetTimeDivisor() const { return TimeDivisor; }
    virtual bool IsCursorHidden() const { return false; }
    virtual qint64 GetDuration() const { return Duration; }
    virtual TQmPlayerState GetState() const { return State; }
    // 0..100, or -1 when the graph has no volume.
    virtual int GetVolume() const { return 0; }
    virtual void SetPosition(qint64) { }
    virtual void HideCursor(bool) { }
    // Stores state and calls OnStateChange when it differs from the current one.
    virtual void SetState(TQmPlayerState state);
    virtual void SetVolume(int) { }
    virtual void AcquireInterfaces() = 0;
    virtual void ReleaseInterfaces() = 0;
    virtual int GetVideoHeight() const { return VideoHeight; }
    virtual int GetVideoWidth() const { return VideoWidth; }
    // Takes one event from the graph to OnGraphEvent; exceptions inside are dropped.
    virtual void ProcessGraphEvents() = 0;
    virtual void Open(const QString&, const TQmGraphFilterList*) { }
    // Releases the graph and every interface; the state stays as it was, nothing is called.
    virtual void Close() { }
    virtual void SetOwnerWindow(WId window) = 0;
    virtual void SetVideoRect(int left, int top, int width, int height) = 0;
    // Leaves the outputs untouched when there is no video window.
    virtual void GetVideoRect(int& left, int& top, int& width, int& height) const = 0;
    virtual void FitVideo() = 0;
    virtual qint64 QueryDuration() const = 0;
    virtual void TogglePlayPause() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool HasVideo() const = 0;
    virtual void SetVideoVisible(bool visible) = 0;
    virtual void GetColorControls(
        int& brightness, int& contrast, int& hue, int& saturation, int& gamma) const = 0;
    virtual void SetColorControls(int brightness, int contrast, int hue, int saturation, int gamma)
        = 0;
    // Whether SetColorControls acts on the picture, so that GetColorControls reads what it
    // shows.
    virtual bool HasColorControls() const { return false; }

    // What the open item's tags say (QmMediaTags.h); nothing while closed. EC_TAGS_CHANGED
    // tells when to look again.
    TQmMediaTags GetTags() const;

    // What the open item's streams need that is not installed: after a failed Open what kept
    // it from opening, after one that succeeded the streams it plays without.
    std::vector<TQmMissingPlugin> GetMissingPlugins() const;

    // OnError (this, text) when set, then the silent abort (EQmAbort).
    [[noreturn]] void RaiseError(const QString& text);
    // The OnError of the graph builder objects the player makes.
    [[noreturn]] void GraphError(TQmCustomGraph* graph, const QString& text);

    TQmGraphEventCallback OnGraphEvent;
    TQmErrorCallback OnError;
    TQmStateChangeCallback OnStateChange;

protected:
    QObject* Owner;
    TQmPlayerState State = psClosed;
    std::unique_ptr<TQmEventWindow> EventWindow;
    std::unique_ptr<TQmCustomGraph> Graph;
    // The graph's MissingPlugins when its error ended Open, which frees the graph.
    std::vector<TQmMissingPlugin> FailedMissing;
    int VideoHeight = 0;
    int VideoWidth = 0;
    double TimeDivisor = 1.0;
    qint64 Duration = -1;
};

// The kind of the file players: also the file's audio and subtitle tracks (QmStreamSelect.h),
// where the open item's graph offers them; none while closed.
class TQmCustomMDAPlayer : public TQmCustomPlayer {
public:
    using TQmCustomPlayer::TQmCustomPlayer;

    std::vector<TQmTrack> GetTracks(TQmTrackKind kind) const;
    // -1 for none.
    int GetCurrentTrack(TQmTrackKind kind) const;
    // index -1 turns subtitles off.
    void SelectTrack(TQmTrackKind kind, int index);
    // Shows the subtitles of a file; false when it has none the player can read or the item
    // shows no video.
    bool OpenSubtitleFile(const QString& fileName);

private:
    std::shared_ptr<IStreamSelect> StreamSelect() const;
};

// The kind of the DVD players: the DVD operations. Titles, chapters and angles count from 1,
// streams from 0; languages are DVD language codes (ISO 639) as numbers, 0 for none.
class TQmCustomDVDPlayer : public TQmCustomPlayer {
public:
    using TQmCustomPlayer::TQmCustomPlayer;

    virtual int GetTitleCount() const { return 0; }
    virtual int GetChapterCount(int) const { return 0; }
    virtual int GetCurrentChapter() const { return 0; }
    virtual int GetCurrentTitle() const { return 0; }
    virtual int GetAudioStreamCount() const { return 0; }
    virtual int GetAudioLanguage(int) const { return 0; }
    virtual int GetCurrentAudioStream() const { return 0; }
    virtual int GetCurrentSubpictureStream() const { return 0; }
    virtual bool IsSubpictureDisabled() const { return false; }
    virtual int GetSubpictureStreamCount() const { return 0; }
    virtual int GetSubpictureLanguage(int) const { return 0; }
    virtual void SetSubpictureState(bool) { }
    virtual int GetAngleCount() const { return 0; }
    virtual int GetCurrentAngle() const { return 0; }
    virtual void PlayChapterInTitle(int title, int chapter) = 0;
    virtual void PlayChapter(int chapter) = 0;
    virtual void PlayTitle(int title) = 0;
    virtual void PlayPrevChapter() = 0;
    virtual void PlayNextChapter() = 0;
    virtual void ShowTitleMenu() = 0;
    virtual void ShowRootMenu() = 0;
    virtual void ShowSubpictureMenu() = 0;
    virtual void ShowAudioMenu() = 0;
    virtual void ShowAngleMenu() = 0;
    virtual void ShowChapterMenu() = 0;
    virtual void SelectAudioStream(int stream) = 0;
    virtual void SelectSubpictureStream(int stream) = 0;
    virtual void SelectAngle(int angle) = 0;
    virtual void ActivateButton() = 0;
    // direction: upper 1, lower 2, left 3, right 4.
    virtual void SelectRelativeButton(int direction) = 0;
    // point in video-window pixels.
    virtual void SelectAtPosition(const QPoint& point) = 0;
    virtual void ActivateAtPosition(const QPoint& point) = 0;
};
