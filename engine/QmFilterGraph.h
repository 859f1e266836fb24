#pragma once

// The media-graph services the players build on, over GStreamer: a graph is a pipeline, a
// filter is an element added under a name, a pin is a pad. The interfaces keep the shape of
// the operations the players call (graph building, media control, seeking, events, audio,
// video size, video window, mixer colour controls); one graph object answers all of them
// except the mixer's, which the colour mixer element answers (QmPlayerCommon.h).
//
// Threads: every call here belongs to the GUI thread. GStreamer's streaming threads never call
// back into code outside the engine; what they report reaches the GUI thread as queued graph
// events (IMediaEventEx).
//
// Units: media time counts 100 ns; volume counts hundredths of a decibel (-10000 is silence);
// window positions are pixels in the owner window's client area.

#include <QEvent>
#include <QString>
#include <QUuid>
#include <QtGui/qwindowdefs.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QObject;
struct _GstObject;
struct _GstElement;
struct _GstPad;

// A GType: a class or interface an element or pad may implement.
using TQmIID = std::size_t;

enum TQmPinDirection { PINDIR_INPUT, PINDIR_OUTPUT };

enum TQmTimeFormat {
    TIME_FORMAT_MEDIA_TIME, // 100 ns units
    TIME_FORMAT_FRAME, // video frames, offered when the video has a fixed frame rate
};

// Event codes the graph queues.
constexpr int EC_COMPLETE = 1; // every stream has reached its end
constexpr int EC_ERRORABORT = 3; // playback stopped on an error; param1 is E_FAIL
// The graph's own codes start where DirectShow leaves room for applications' (EC_USER).
constexpr int EC_TAGS_CHANGED = 0x8000 + 1; // the item's tags (IMediaTags) say something new
constexpr int E_FAIL = static_cast<int>(0x80004005);

// Why the last RenderFile of a graph failed.
enum TQmRenderFault {
    rfNone,
    rfNotFound,
    rfNoPermission,
    rfNotMedia, // no media format is recognised, or a folder, pipe or device
    rfEmpty,
    rfNoDecoder, // a stream needs an element that is not installed
    rfDamaged, // a media file whose data cannot be read through
    rfNotReadable, // reading fails, or the file does not answer in time
};

// An element a stream needed that is not installed.
struct TQmMissingPlugin {
    // As GStreamer describes it to people ("Theora decoder").
    QString Description;
    // What the desktop's codec installer is given to find a package with it.
    QString InstallerDetail;
    // It was to decode a video stream.
    bool Video = false;
};

// The descriptions of missing, joined by ", ".
QString DescribeMissing(const std::vector<TQmMissingPlugin>& missing);

struct TQmRenderError {
    TQmRenderFault Fault = rfNone;
    // What the streams needed that is not installed, each once: with rfNoDecoder what kept the
    // file from playing; after a success the streams it plays without (a video that cannot be
    // decoded while its sound plays).
    std::vector<TQmMissingPlugin> Missing;
};

// IMediaEventEx::SetNotifyFlags: no notification events are posted (events still queue).
constexpr int AM_MEDIAEVENT_NONOTIFY = 1;

// IVideoWindow::put_WindowStyle bits.
constexpr int WS_CHILD = 0x40000000;
constexpr int WS_CLIPSIBLINGS = 0x04000000;
constexpr int WS_CLIPCHILDREN = 0x02000000;

class TQmFilter;

// A reference to a GStreamer object, released by the last copy. Made from a floating
// reference (a new element), it takes that one over.
class TQmObjectRef {
public:
    TQmObjectRef() = default;
    // Adds a reference of its own to object (which may be null).
    explicit TQmObjectRef(_GstObject* object);
    TQmObjectRef(const TQmObjectRef& other);
    TQmObjectRef(TQmObjectRef&& other) noexcept;
    TQmObjectRef& operator=(TQmObjectRef other) noexcept;
    ~TQmObjectRef();

    explicit operator bool() const { return FObject != nullptr; }
    bool operator==(const TQmObjectRef& other) const { return FObject == other.FObject; }
    _GstObject* Object() const { return FObject; }
    // True when the object is an instance of the class or implements the interface iid.
    bool Implements(TQmIID iid) const;

private:
    _GstObject* FObject = nullptr;
};

class TQmPin : public TQmObjectRef {
public:
    TQmPin() = default;
    explicit TQmPin(_GstPad* pad);
    _GstPad* Pad() const;
    // The pin linked to this one; none on a free pin.
    TQmPin ConnectedTo() const;
    TQmPinDirection QueryDirection() const;
    // The filter the pin belongs to.
    TQmFilter Filter() const;
    QString Name() const;
};

class TQmFilter : public TQmObjectRef {
public:
    TQmFilter() = default;
    explicit TQmFilter(_GstElement* element);
    _GstElement* Element() const;
    // The class identifier of the element's factory (QmFilterClass.h).
    QUuid GetClassID() const;
    // The name the filter has in its graph.
    QString Name() const;
    // Its pads, in the order the element holds them (static ones first).
    std::vector<TQmPin> EnumPins() const;
    // The filters inside it when it is a bin, in the order EnumFilters gives a graph's.
    std::vector<TQmFilter> EnumChildren() const;
};

class IFilterGraph : public std::enable_shared_from_this<IFilterGraph> {
public:
    virtual ~IFilterGraph() = default;

    // Adds filter under name; a name already taken gets " 0001", " 0002"… appended. The filter
    // takes no part in playback until a render or connect step links it in.
    virtual bool AddFilter(const TQmFilter& filter, const QString& name) = 0;
    virtual bool RemoveFilter(const TQmFilter& filter) = 0;
    // The filters, most recently added first.
    virtual std::vector<TQmFilter> EnumFilters() const = 0;
    // None unless a filter of exactly that name is in the graph.
    virtual TQmFilter FindFilterByName(const QString& name) const = 0;
    // Unlinks pin from its peer; a free pin is left as it is.
    virtual bool Disconnect(const TQmPin& pin) = 0;
    // Brings every element to a halt (nothing runs, no thread is left); the filters stay.
    virtual void Reset() = 0;

    // The same graph object seen through another of its interfaces; none when it has not that
    // interface.
    template <typename T> std::shared_ptr<T> QueryInterface()
    {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
};

class IGraphBuilder : public IFilterGraph {
public:
    // Links output to input directly and lets both filters take part in playback.
    virtual bool Connect(const TQmPin& output, const TQmPin& input) = 0;
    // Renders the stream of output: through the graph's free filters where they accept it,
    // then a renderer, or a decoder first when the stream is not raw.
    virtual bool Render(const TQmPin& output) = 0;
    // Builds the graph that plays the file (a path or a URI): through a free source of the
    // graph that reads it, or a new one; decoders chosen by GStreamer's autoplugging, which
    // prefers the graph's free decoders and demuxers; the graph's free raw-video filters
    // between the video decoder and the renderer, its free raw-audio filters before the audio
    // renderer; a renderer only for a stream that exists, named "Video Renderer" and "Audio
    // Renderer". Returns when the first frame is ready (the graph is held paused), false when
    // no stream could be rendered. Filters left free take no part in playback.
    // A local file is looked at first without opening it on the GUI thread: a folder, pipe or
    // device, and a file that does not answer within a few seconds, is refused.
    virtual bool RenderFile(const QString& fileName) = 0;
    // The first half of RenderFile: the graph is built and prerolls on GStreamer's threads while
    // the caller goes on, and RenderFile of the same file then waits for it to be done, with the
    // same result and render error as RenderFile alone. Tells nothing of how it goes.
    // With soundVolume (put_Volume's scale), a file that turns out to be sound alone (no
    // video, one audio stream, nothing failed or missing) starts playing at that volume as
    // soon as it is cued, as it needs no window: RenderFile then finds it playing.
    virtual void BeginRenderFile(const QString& fileName, std::optional<int> soundVolume) = 0;
    // Why the last RenderFile failed; rfNone after one that succeeded (which may still have
    // left out a stream nothing installed decodes).
    virtual TQmRenderError GetRenderError() const = 0;
    // Adds a source that reads the file under name; none when no source can read it.
    virtual TQmFilter AddSourceFilter(const QString& fileName, const QString& name) = 0;
};

// GStreamer has no "stopped but cued" state: Stop holds the graph paused, the renderer keeps
// its frame.
class IMediaControl {
public:
    virtual ~IMediaControl() = default;
    virtual bool Run() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;
};

class IMediaSeeking {
public:
    virtual ~IMediaSeeking() = default;
    virtual bool IsFormatSupported(TQmTimeFormat format) const = 0;
    virtual bool IsUsingTimeFormat(TQmTimeFormat format) const = 0;
    virtual bool SetTimeFormat(TQmTimeFormat format) = 0;
    virtual bool ConvertTimeFormat(qint64& target, TQmTimeFormat targetFormat, qint64 source,
        TQmTimeFormat sourceFormat) const = 0;
    // In the current time format.
    virtual bool GetDuration(qint64& duration) const = 0;
    virtual bool GetCurrentPosition(qint64& position) const = 0;
    // Seeks to current (absolute, in the current time format); the stop position stays.
    virtual bool SetPositions(qint64 current) = 0;
};

// Posted to the notification window, one per queued event: its type is the message given to
// SetNotifyWindow, Param the instance data given with it.
class TQmGraphNotifyEvent : public QEvent {
public:
    TQmGraphNotifyEvent(Type type, quintptr param)
        : QEvent(type)
        , Param(param)
    {
    }
    quintptr Param;
};

class IMediaEventEx {
public:
    virtual ~IMediaEventEx() = default;
    // window (null for none) receives a TQmGraphNotifyEvent of type message carrying
    // instanceData for every queued event, while notifications are on: events queued while
    // they were off are notified when they are turned on, so that each notification finds
    // its own event.
    virtual bool SetNotifyWindow(QObject* window, QEvent::Type message, quintptr instanceData) = 0;
    // 0 turns notifications on, AM_MEDIAEVENT_NONOTIFY off.
    virtual bool SetNotifyFlags(int flags) = 0;
    // Takes the oldest queued event; false when none is queued.
    virtual bool GetEvent(int& eventCode, int& param1, int& param2) = 0;
};

class IBasicAudio {
public:
    virtual ~IBasicAudio() = default;
    // Both fail while the graph has no audio renderer.
    virtual bool put_Volume(int volume) = 0;
    virtual bool get_Volume(int& volume) const = 0;
};

class IBasicVideo2 {
public:
    virtual ~IBasicVideo2() = default;
    // The decoded video's size as it is shown: an anamorphic picture's width is stretched by
    // its pixel aspect (720 × 576 at 16:9 is 1024 × 576). Fail while the graph has no video
    // renderer.
    virtual bool get_VideoWidth(int& width) const = 0;
    virtual bool get_VideoHeight(int& height) const = 0;
};

// The video window: a native window the video sink draws into, made a child of the owner
// window (the video panel), shown while the graph runs or pauses. Every operation fails while
// the graph has no video renderer.
//
// Pointer events: the mouse presses, releases, double clicks, moves and wheel turns the video
// window receives are sent on to the message drain window as the same Qt events, positions in
// the video window's coordinates. The drain is found among this process's QWindows by its
// native id, so a QWidget video panel (made native by winId()) receives them through its own
// mousePressEvent and friends. A drain outside this process receives nothing.
//
// The owner window must outlive the graph: close the player before destroying the panel.
class IVideoWindow {
public:
    virtual ~IVideoWindow() = default;
    // 0 makes the video window a top-level window again.
    virtual bool put_Owner(WId owner) = 0;
    virtual bool get_Owner(WId& owner) const = 0;
    virtual bool put_MessageDrain(WId drain) = 0;
    virtual bool get_MessageDrain(WId& drain) const = 0;
    // Kept as given (WS_* bits); the window is a child whenever it has an owner.
    virtual bool put_WindowStyle(int style) = 0;
    virtual bool get_WindowStyle(int& style) const = 0;
    virtual bool put_Visible(bool visible) = 0;
    virtual bool get_Visible(bool& visible) const = 0;
    virtual bool SetWindowPosition(int left, int top, int width, int height) = 0;
    virtual bool GetWindowPosition(int& left, int& top, int& width, int& height) const = 0;
    virtual bool HideCursor(bool hide) = 0;
    virtual bool IsCursorHidden(bool& hidden) const = 0;
};

// Colour controls in the units of the DirectDraw colour-control record the overlay mixer
// used: brightness 0..10000 (750 neutral), contrast 0..20000 (10000), hue -180..180 (0),
// saturation 0..20000 (10000), sharpness (unused), gamma 1..500 (1), colour enable.
struct TDDColorControl {
    int dwSize = sizeof(TDDColorControl);
    int dwFlags = 0;
    int lBrightness = 0;
    int lContrast = 0;
    int lHue = 0;
    int lSaturation = 0;
    int lSharpness = 0;
    int lGamma = 0;
    int lColorEnable = 0;
    int dwReserved1 = 0;
};

constexpr int DDCOLOR_BRIGHTNESS = 1;
constexpr int DDCOLOR_CONTRAST = 2;
constexpr int DDCOLOR_HUE = 4;
constexpr int DDCOLOR_SATURATION = 8;
constexpr int DDCOLOR_SHARPNESS = 16;
constexpr int DDCOLOR_GAMMA = 32;
constexpr int DDCOLOR_COLORENABLE = 64;

class IMixerPinConfig2 {
public:
    virtual ~IMixerPinConfig2() = default;
    // Reads the values whose flags are set in control.dwFlags.
    virtual bool GetOverlaySurfaceColorControls(TDDColorControl& control) const = 0;
    // Writes the values whose flags are set in control.dwFlags.
    virtual bool SetOverlaySurfaceColorControls(const TDDColorControl& control) = 0;
};

// Starts GStreamer, once per process, and registers the program's own elements (the colour
// mixer). False when GStreamer cannot start. Safe to call again.
bool InitMediaFramework();

// A new, empty graph; GUI thread only. Needs InitMediaFramework.
std::shared_ptr<IGraphBuilder> CreateFilterGraph();

// Whether some graph is waiting for its first frame. It goes on running the event loop (input
// excluded) meanwhile, with its player's call on the stack: whatever runs then must not close
// or replace that player.
bool AnyGraphPrerolling();
