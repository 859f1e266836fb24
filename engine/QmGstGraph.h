#pragma once

// Private to the engine: the graph object, a GstPipeline answering every graph interface of
// QmFilterGraph.h. Lives on the GUI thread: its bus is watched there through the bus's poll
// descriptor. On a streaming thread only the window-handle request of a video sink is answered
// (from an atomic copy of the handle), and a begun file of sound alone is started once cued.

#include "engine/QmFilterGraph.h"
#include "engine/QmGstBuilder.h"
#include "engine/QmGstPtr.h"
#include "engine/QmMediaTags.h"
#include "engine/QmStreamSelect.h"

#include <QPointer>
#include <QSize>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QSocketNotifier;
class TQmVideoWindow;

class TQmGstGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaSeeking,
                          public IMediaEventEx,
                          public IBasicAudio,
                          public IBasicVideo2,
                          public IVideoWindow,
                          public IStreamSelect,
                          public IMediaTags {
public:
    TQmGstGraph();
    ~TQmGstGraph() override;

    GstBin* Bin() const { return GST_BIN(FPipeline.get()); }
    // Keeps the graph's DOT description in the file at path, rewritten whenever the graph has
    // been built or changed; an empty path stops that (the file stays).
    bool Publish(const QString& path);
    // Adds filter, a video filter, to be linked right in front of the video renderer when the
    // graph is rendered, as if put there afterwards (TQmGstBuilder::AddRendererFront).
    bool AddRendererFilter(const TQmFilter& filter, const QString& name);

    // IFilterGraph, IGraphBuilder
    bool AddFilter(const TQmFilter& filter, const QString& name) override;
    bool RemoveFilter(const TQmFilter& filter) override;
    std::vector<TQmFilter> EnumFilters() const override;
    TQmFilter FindFilterByName(const QString& name) const override;
    bool Disconnect(const TQmPin& pin) override;
    void Reset() override;
    bool Connect(const TQmPin& output, const TQmPin& input) override;
    bool Render(const TQmPin& output) override;
    bool RenderFile(const QString& fileName) override;
    void BeginRenderFile(const QString& fileName, std::optional<int> soundVolume) override;
    TQmRenderError GetRenderError() const override;
    // Like RenderFile, from source, an element of the graph whose output pads are all there.
    bool RenderSource(const TQmFilter& source);
    TQmFilter AddSourceFilter(const QString& fileName, const QString& name) override;

    // IMediaControl
    bool Run() override;
    bool Pause() override;
    bool Stop() override;

    // IMediaSeeking
    bool IsFormatSupported(TQmTimeFormat format) const override;
    bool IsUsingTimeFormat(TQmTimeFormat format) const override;
    bool SetTimeFormat(TQmTimeFormat format) override;
    bool ConvertTimeFormat(qint64& target, TQmTimeFormat targetFormat, qint64 source,
        TQmTimeFormat sourceFormat) const override;
    bool GetDuration(qint64& duration) const override;
    bool GetCurrentPosition(qint64& position) const override;
    bool SetPositions(qint64 current) override;

    // IMediaEventEx
    bool SetNotifyWindow(QObject* window, QEvent::Type message, quintptr instanceData) override;
    bool SetNotifyFlags(int flags) override;
    bool GetEvent(int& eventCode, int& param1, int& param2) override;

    // IBasicAudio
    bool put_Volume(int volume) override;
    bool get_Volume(int& volume) const override;

    // IBasicVideo2
    bool get_VideoWidth(int& width) const override;
    bool get_VideoHeight(int& height) const override;

    // IVideoWindow
    bool put_Owner(WId owner) override;
    bool get_Owner(WId& owner) const override;
    bool put_MessageDrain(WId drain) override;
    bool get_MessageDrain(WId& drain) const override;
    bool put_WindowStyle(int style) override;
    bool get_WindowStyle(int& style) const override;
    bool put_Visible(bool visible) override;
    bool get_Visible(bool& visible) const override;
    bool SetWindowPosition(int left, int top, int width, int height) override;
    bool GetWindowPosition(int& left, int& top, int& width, int& height) const override;
    bool HideCursor(bool hide) override;
    bool IsCursorHidden(bool& hidden) const override;

    // IStreamSelect (QmGstGraphTracks.cpp)
    std::vector<TQmTrack> GetTracks(TQmTrackKind kind) const override;
    int GetCurrentTrack(TQmTrackKind kind) const override;
    bool SelectTrack(TQmTrackKind kind, int index) override;
    bool AddSubtitleFile(const QString& fileName) override;

    // IMediaTags (QmGstGraphTags.cpp)
    TQmMediaTags GetTags() const override;

    // Queues an event of the graph's owner's making, as the graph queues its own.
    void QueueEvent(int code, int param1, int param2);
    // Whether a paused picture may be shown again by a flushing seek where it stands, so that a
    // sink that cannot scale shows it at the window's new size (on by default). Off for a source
    // whose seeks move or hang (a DVD's land on the nearest cell and wait for ever in a still).
    void SetRefitBySeek(bool allowed) { FRefitBySeek = allowed; }

private:
    struct TEvent {
        int Code;
        int Param1;
        int Param2;
    };

    // Starts the streams (start), then brings the video window and a paused first frame.
    bool Build(const std::function<bool()>& start, const QString& what);
    // Build in two halves: the first makes the video window, starts the streams and sets the
    // pipeline going to paused, and returns at once (FBuildStage says how far it got; nothing
    // when the graph was built before). The second waits for the first frame.
    void BeginBuild(const std::function<bool()>& start);
    bool FinishBuild(const QString& what);
    // Waits for a paused first frame: after the first start (start, set going by BeginBuild) or,
    // after an edit, brought by a flushing seek where the graph stands. False on an error, or
    // when no stream got a renderer.
    bool Preroll(bool start);
    // The bus's next message within the poll interval, or none. On the GUI thread the window
    // goes on painting and answering meanwhile; its input waits until the graph is built.
    TQmMessagePtr WaitForMessage();
    // Notes why rendering failed, from the first error or missing element that says.
    void NoteRenderError(GstMessage* message);
    // Posts a notification for each queued event that has none yet, while they are on.
    void Notify();
    // Merges the tags of a tag message into the item's, and queues EC_TAGS_CHANGED when what
    // GetTags says changes.
    void NoteTags(GstMessage* message);
    void ForgetContexts();
    void DrainBus();
    void HandleMessage(GstMessage* message);
    void LogError(GstMessage* message) const;
    bool WriteDescription() const;
    // The stream-volume element of the audio renderer; none without audio.
    TQmGstPtr<GstElement> VolumeControl() const;
    // The negotiated caps reaching the video renderer; none without video.
    TQmCapsPtr VideoCaps() const;
    // Frames per second when the video has a fixed rate, else 0.
    bool FrameRate(int& numerator, int& denominator) const;
    bool ToNanoseconds(qint64 value, TQmTimeFormat format, guint64& ns) const;
    bool FromNanoseconds(guint64 ns, TQmTimeFormat format, qint64& value) const;
    // The video window, when the graph renders video into it.
    TQmVideoWindow* VideoWindow() const;
    void AutoShow();
    void ExposeVideo();
    // The element of the video renderer that draws into the video window; none without one.
    TQmGstPtr<GstElement> RendererOverlay() const;
    // Where the sink cannot scale, has the pipeline scale the picture to the window's size.
    void FitPictureToWindow();
    static GstPadProbeReturn PreferPictureSize(GstPad* pad, GstPadProbeInfo* info, gpointer wanted);
    static GstPadProbeReturn KeepPictureSize(GstPad* pad, GstPadProbeInfo* info, gpointer wanted);
    // Takes the probes off the sink's input, when it leaves the graph or the graph ends.
    void DropPictureProbes();
    // The picture size (as FPictureWanted) of the caps negotiated at a sink's input; 0 for none.
    static quint64 NegotiatedSize(GstPad* input);
    // A paused sink keeps its frame at the size it was negotiated for, and only a new frame
    // renegotiates: where the graph stands paused, shows the frame again at the wanted size.
    void RefitPausedPicture();
    // A flushing, accurate seek to ns (at or past the end: to the last frame); the position
    // reads ns until the graph has got there.
    bool SeekTo(guint64 ns);
    static GstBusSyncReply SyncHandler(GstBus* bus, GstMessage* message, gpointer graph);
    // On the streaming thread that cued a graph begun with a sound volume: has the pipeline set
    // playing at that volume when it plays sound alone.
    void StartSoundAlone();
    // No start of sound alone happens from now on; whether one did.
    bool EndSoundStart();

    TQmGstPtr<GstElement> FPipeline;
    TQmGstPtr<GstBus> FBus;
    std::unique_ptr<QSocketNotifier> FBusNotifier;
    std::unique_ptr<TQmGstBuilder> FBuilder;
    std::unique_ptr<TQmVideoWindow> FVideoWindow;
    std::atomic<guintptr> FWindowHandle { 0 };
    bool FRendered = false;
    // The file BeginRenderFile began, until RenderFile finishes it.
    std::optional<QString> FBegunFile;
    // How far the first half of Build got, until the second: not begun (a file refused at the
    // first look, or a graph built before), begun, or also the streams started and the pipeline
    // going to paused.
    enum TBuildStage { bsNone, bsBegun, bsStarted };
    TBuildStage FBuildStage = bsNone;
    // A begun file of sound alone starts playing once cued: armed by BeginRenderFile until the
    // graph is cued or something fails. The pipeline is set playing on GStreamer's thread pool,
    // maybe after the graph is gone: that call shares TSoundStart, and Ended stops it.
    struct TSoundStart {
        std::mutex Lock;
        // Set under Lock; read without it where a streaming thread only looks.
        std::atomic<bool> Ended = false;
        bool Started = false;
    };
    std::atomic<bool> FSoundStartArmed { false };
    std::atomic<int> FSoundStartVolume { 0 };
    const std::shared_ptr<TSoundStart> FSoundStart = std::make_shared<TSoundStart>();
    // The picture size (device pixels, width << 32 | height) the scaler is to give the sink
    // that cannot scale, read by the probes on the sink's input; 0 before there is one. The
    // input is held while the probes are on it, so that another sink is never taken for it.
    std::atomic<quint64> FPictureWanted { 0 };
    TQmGstPtr<GstPad> FPictureInput;
    gulong FPictureProbes[2] {};
    // The wanted size changed and the frame on show may not have it yet.
    bool FRefitDue = false;
    bool FRefitBySeek = true;

    // Set while Preroll waits, and from the first half of Build on: the bus is read there, and
    // the graph's notifications wait, since their receiver may close the graph.
    bool FPrerolling = false;
    bool* FPrerollWoken = nullptr;

    std::deque<TEvent> FEvents;
    // Notifications posted for queued events and not yet matched by GetEvent.
    std::size_t FNotified = 0;
    QPointer<QObject> FNotifyWindow;
    QEvent::Type FNotifyMessage = QEvent::None;
    quintptr FNotifyParam = 0;
    int FNotifyFlags = 0;
    // Errors come in bursts (the element, then every element whose stream stops): the first
    // one after playback was (re)started is the event, the rest only logged.
    bool FErrorReported = false;

    TQmTimeFormat FTimeFormat = TIME_FORMAT_MEDIA_TIME;
    guint64 FSeekTarget = 0; // ns; what the position is while a seek is under way
    mutable bool FSeekPending = false;
    // A seek was made since the graph was built: its target stands in for the position where
    // the pipeline has none to report (a seek to the very end leaves no frame to ask).
    bool FSeeked = false;
    // Where the last seek, made to the end, went instead (within the last frame): from there
    // on the position reads the end.
    std::optional<guint64> FEndFrameTime;
    int FVolume = 0;
    QString FPublishedPath;
    TQmRenderError FRenderError;
    // What the elements said in their tag messages, later values replacing earlier ones: of
    // the whole item, and of its streams. What GetTags said when it was last told.
    TQmTagListPtr FItemTags;
    TQmTagListPtr FStreamTags;
    TQmMediaTags FTagsTold;
};
