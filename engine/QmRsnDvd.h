#pragma once

// Private to the engine. Everything the program knows about the insides of GStreamer's DVD
// source rsndvdbin (resindvd 1.22) is kept in this module and nowhere else: the type and pads
// of its source child, the private events through which it chooses the audio and subpicture
// streams, how its demuxer stamps time after a seamless title change, and the libdvdnav still
// that makes a seek hang. None of this is API: the DVD tests show when an upgrade changes it.
//
// Threads: queries may come from any thread. Commands may wait for the streaming threads, so
// they belong on a thread that may wait, not the GUI thread; Interrupt releases them from any
// thread. The pad probes run on streaming threads and share state with the rest only under
// FLock.

#include "engine/QmDVDVolume.h"
#include "engine/QmGstPtr.h"

#include <QString>

#include <gst/video/navigation.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class TQmRsnDvd {
public:
    // The navigator for the volume at device: rsndvdbin, with dvdspu drawing subpictures and
    // button highlights over its video, in one bin whose source pads "video" (raw video) and
    // "audio" (raw audio) exist from the start; streams flow once it plays. The disc's own
    // first-play program runs when it starts. volume gives the chapters' times.
    TQmRsnDvd(const QString& device, const TQmDVDVolume& volume);
    ~TQmRsnDvd();
    TQmRsnDvd(const TQmRsnDvd&) = delete;
    TQmRsnDvd& operator=(const TQmRsnDvd&) = delete;

    // The bin, or none when rsndvdbin or dvdspu is not installed. Put it into a pipeline: the
    // seeks go to that pipeline.
    GstElement* Element() const { return FBin.get(); }

    // The navigator's title and chapter, 0 outside a title (menus); false before it started.
    // They run about a second ahead of the picture: they follow the disc's reading.
    bool Location(int& title, int& chapter) const;
    // The same for the picture on screen: the title and chapter its cell belongs to.
    bool ShownLocation(int& title, int& chapter) const;
    bool Angles(int& current, int& count) const;
    // Nanoseconds into the current title of the picture on screen; false while a jump has
    // shown none yet.
    bool TitlePosition(gint64& position) const;
    // The decoded video: storage size, pixel aspect ratio and frames per second (rounded).
    bool VideoFormat(int& width, int& height, int& aspectX, int& aspectY, int& rate) const;
    // The streams as chosen now: by the user through Select… or else by the disc.
    int AudioStream() const;
    int SubpictureStream() const;
    bool SubpicturesHidden() const;

    // Commands. A title, chapter or time seek from a menu or a still first leaves the still
    // (libdvdnav would spin in it); chapters and times are sought only inside title.
    bool SeekTitle(int title);
    bool SeekChapter(int title, int chapter);
    bool SeekTime(int title, gint64 position);
    // The button commands (up, down, left, right, activate) and the pointer's, in a menu just
    // jumped to, wait a moment for its buttons to be known; before that the source drops them.
    bool SendCommand(GstNavigationCommand command);
    // (x, y) in the disc's video pixels.
    bool MouseMove(int x, int y);
    bool MouseRelease(int x, int y);
    // Waits (limit at most, less when interrupted) for the graph to reach the state it goes to;
    // false when it failed.
    bool WaitSettled(std::chrono::milliseconds limit);
    // For closing: the commands under way return soon (their waits end, a call stuck in the
    // source gives up) and the ones after do nothing. Repeat it until the thread that runs the
    // commands has ended: a call that had not reached the source yet is released by the next.
    void Interrupt();
    // The choices hold until the disc itself chooses another stream or the title lacks it.
    // They reach the streams with the next data, at once for subpictures.
    void SelectAudio(int stream);
    void SelectSubpicture(int stream);
    void ShowSubpictures(bool shown);

private:
    struct TVideo {
        int Width = 0;
        int Height = 0;
        int AspectX = 1;
        int AspectY = 1;
        int Rate = 0;
    };

    TQmGstPtr<GstElement> Source() const;
    TQmGstPtr<GstElement> Pipeline() const;
    bool Closing() const;
    bool Seek(GstFormat format, gint64 value);
    void WaitForButtons();
    // In title, outside a still: a chapter or time seek can go ahead.
    bool InTitle(int title) const;
    // Jumps to title unless it is there already, and waits for its first picture.
    bool EnterTitle(int title);
    bool LeaveStill();
    bool SendToSource(GstEvent* event);
    // Chooses the subpicture event to send for the user's choice; false when there is none.
    bool SubpictureChoice(int& physical, bool& hidden) const;

    static void OnElementAdded(GstBin* bin, GstElement* element, gpointer self);
    static void OnElementRemoved(GstBin* bin, GstElement* element, gpointer self);
    static void OnPadAdded(GstElement* element, GstPad* pad, gpointer self);
    static GstPadProbeReturn OnSourceData(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnPictureData(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn DropSeek(GstPad* pad, GstPadProbeInfo* info, gpointer);
    static GstPadProbeReturn DropStaleHighlight(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstPadProbeReturn SourceEvent(GstPadProbeInfo* info);
    void ReadStreams(const GstStructure* data);
    // Sends the location of the coming cell along with its pictures.
    void MarkCell(GstPad* pad);
    void InjectChoices(GstPad* pad);

    struct TProbe {
        TQmGstPtr<GstPad> Pad;
        gulong Id = 0;
    };

    TQmGstPtr<GstElement> FBin;
    std::vector<TProbe> FProbes; // on dvdspu's pads, for as long as this object lives
    TQmGstPtr<GstElement> FNavigator; // rsndvdbin
    TQmGstPtr<GstElement> FOverlay; // dvdspu

    mutable std::mutex FLock;
    TQmGstPtr<GstElement> FSource; // rsndvdbin's source child, recreated on every start
    TProbe FSourceProbe; // on its output while it is in rsndvdbin
    // From the source's events.
    std::vector<int> FSubpicturePhysical; // by logical stream number
    int FAudioCount = 0;
    int FDiscAudio = 0;
    int FDiscSubpicture = 0; // physical
    bool FDiscHidden = false;
    bool FStill = false;
    bool FMarkPending = false;
    // The menu's buttons are known to the source (it said which one is highlighted) since the
    // last jump, or the wait for them ended.
    bool FButtons = false;
    std::condition_variable FButtonsKnown;
    bool FClosing = false;
    // The sequence number of the last highlight that reached dvdspu; 0 before one.
    guint32 FHighlight = 0;
    // The user's choices; -1 when the disc's stand.
    int FAudio = -1;
    int FSubpicture = -1; // logical
    int FHidden = -1;
    bool FAudioPending = false;
    bool FSubpicturePending = false;
    // From the pictures leaving dvdspu.
    GstSegment FSegment;
    // The location of the coming pictures, from the one at stream time Boundary (ns; -1: the
    // next picture) or the first one whose stream time goes back; that picture is at Start in
    // the title (ns; -1: keep counting).
    struct TMark {
        int Title = -1;
        int Chapter = 0;
        gint64 Boundary = -1;
        gint64 Start = -1;
        bool Waiting = false;
    };
    // Takes a location mark that has reached the pictures.
    void Mark(int title, int chapter);

    QList<TQmDVDTitle> FTitles;
    TMark FMark;
    bool FFlushed = true; // no picture since the last flush
    std::condition_variable FPictureShown;
    gint64 FOffset = 0; // ns the stream time runs ahead of the title's time
    gint64 FShown = -1; // title time of the last picture, ns; -1 after a flush
    gint64 FLastTime = -1; // stream time of the last picture, ns
    int FShownTitle = -1; // -1: not known since the last flush
    int FShownChapter = 0;
    TVideo FVideo;
};
