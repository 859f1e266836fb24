#pragma once

// The DVD graph builder and navigator the DVD players build on: the graph builder renders a
// DVD-Video volume into a graph of QmFilterGraph.h, and the navigator answers the commands
// (IDvdControl2) and queries (IDvdInfo2) on it. Over GStreamer's rsndvdbin for playback and
// libdvdread for the volume's titles, chapters, streams and languages.
//
// Threads: every call belongs to the GUI thread and returns within a moment. Commands that
// jump (titles, chapters, times, menus, buttons, angles) are carried out in order on a thread
// of the navigator's own; DVD_CMD_FLAG_Block waits a moment for one to be done.
//
// Events: the navigator queues these on its graph (IMediaEventEx), one per change, besides
// the graph's own EC_COMPLETE at the end of the disc.

#include "engine/QmFilterGraph.h"

#include <QPoint>
#include <QString>

#include <memory>

constexpr int EC_DVD_TITLE_CHANGE = 0x102; // param1: the new title
constexpr int EC_DVD_CHAPTER_START = 0x103; // param1: the chapter
constexpr int EC_DVD_ANGLE_CHANGE = 0x106; // param1: angles available, param2: the current one
constexpr int EC_DVD_ANGLES_AVAILABLE = 0x113; // param1: 1 when the title has several angles
// Once a second while the graph runs, with DVD_HMSF_TimeCodeEvents on. param1: the
// DVD_HMSF_TIMECODE of the position in the title (hours in the lowest byte; zero in a menu),
// param2: DVD_TIMECODE_FLAGS.
constexpr int EC_DVD_CURRENT_HMSF_TIME = 0x11A;

// Command flags. Every jump flushes what was under way, with DVD_CMD_FLAG_Flush or without.
constexpr int DVD_CMD_FLAG_None = 0;
constexpr int DVD_CMD_FLAG_Flush = 1;
constexpr int DVD_CMD_FLAG_Block = 4;

enum DVD_MENU_ID {
    DVD_MENU_Title = 2,
    DVD_MENU_Root = 3,
    DVD_MENU_Subpicture = 4,
    DVD_MENU_Audio = 5,
    DVD_MENU_Angle = 6,
    DVD_MENU_Chapter = 7,
};

enum DVD_OPTION_FLAG {
    // While on, the graph's stop sends the navigator back to the disc's beginning: in this
    // navigator, the graph stopped (held paused) when the option goes off restarts the disc.
    DVD_ResetOnStop = 1,
    DVD_NotifyParentalLevelChange = 2,
    DVD_HMSF_TimeCodeEvents = 3,
};

enum DVD_RELATIVE_BUTTON {
    DVD_Relative_Upper = 1,
    DVD_Relative_Lower = 2,
    DVD_Relative_Left = 3,
    DVD_Relative_Right = 4,
};

// IDvdGraphBuilder::RenderDvdVideoVolume: decode in hardware where the system can.
constexpr int AM_DVD_HWDEC_PREFER = 1;

struct DVD_HMSF_TIMECODE {
    quint8 bHours = 0;
    quint8 bMinutes = 0;
    quint8 bSeconds = 0;
    quint8 bFrames = 0;
};

// DVD_TIMECODE_FLAGS
constexpr int DVD_TC_FLAG_25fps = 1;
constexpr int DVD_TC_FLAG_30fps = 2;

struct DVD_PLAYBACK_LOCATION2 {
    int TitleNum = 0; // 0 in a menu
    int ChapterNum = 0;
    DVD_HMSF_TIMECODE TimeCode;
    int TimeCodeFlags = 0;
};

struct DVD_VideoAttributes {
    // The disc's picture in its video pixels (720 × 480 or 576), shown at AspectX:AspectY.
    int SourceResolutionX = 0;
    int SourceResolutionY = 0;
    int AspectX = 4;
    int AspectY = 3;
};

// The time code packed as the time event carries it: hours in the lowest byte.
int TimeCodeToInt(const DVD_HMSF_TIMECODE& timeCode);
DVD_HMSF_TIMECODE IntToTimeCode(int value);

// DVD language codes (ISO 639, two letters) stand in for locale identifiers: the letters as a
// number, 0 for none.
int LanguageCodeToId(const QString& code);
QString LanguageIdToCode(int id);

// Stream, title, chapter and angle numbers as the disc counts them: titles, chapters and
// angles from 1, streams from 0. Every command checks its target against the disc first and
// does nothing (false) when it is out of range or the place does not allow it.
class IDvdControl2 {
public:
    virtual ~IDvdControl2() = default;
    virtual bool SetOption(DVD_OPTION_FLAG option, bool on) = 0;
    virtual bool PlayTitle(int title, int flags) = 0;
    virtual bool PlayChapterInTitle(int title, int chapter, int flags) = 0;
    // Chapters and times of the title playing; nothing in a menu.
    virtual bool PlayChapter(int chapter, int flags) = 0;
    virtual bool PlayPrevChapter(int flags) = 0;
    virtual bool PlayNextChapter(int flags) = 0;
    virtual bool PlayAtTime(const DVD_HMSF_TIMECODE& time, int flags) = 0;
    virtual bool ShowMenu(DVD_MENU_ID menu, int flags) = 0;
    // Stream choices hold for the title until the disc itself chooses another stream.
    virtual bool SelectAudioStream(int stream, int flags) = 0;
    virtual bool SelectSubpictureStream(int stream, int flags) = 0;
    virtual bool SetSubpictureState(bool on, int flags) = 0;
    virtual bool SelectAngle(int angle, int flags) = 0;
    virtual bool ActivateButton() = 0;
    virtual bool SelectRelativeButton(DVD_RELATIVE_BUTTON direction) = 0;
    // point in the disc's video pixels (DVD_VideoAttributes).
    virtual bool SelectAtPosition(QPoint point) = 0;
    virtual bool ActivateAtPosition(QPoint point) = 0;
};

// Queries; false when the navigator cannot answer (no volume, not started, not in a title).
class IDvdInfo2 {
public:
    virtual ~IDvdInfo2() = default;
    virtual bool GetDVDVolumeInfo(int& titles) const = 0;
    virtual bool GetNumberOfChapters(int title, int& chapters) const = 0;
    virtual bool GetCurrentLocation(DVD_PLAYBACK_LOCATION2& location) const = 0;
    virtual bool GetTotalTitleTime(DVD_HMSF_TIMECODE& time, int& flags) const = 0;
    // Streams of the title playing (none in a menu): available counts up to the last stream
    // the title carries.
    virtual bool GetCurrentAudio(int& available, int& current) const = 0;
    virtual bool GetAudioLanguage(int stream, int& language) const = 0;
    virtual bool GetCurrentSubpicture(int& available, int& current, bool& disabled) const = 0;
    virtual bool GetSubpictureLanguage(int stream, int& language) const = 0;
    virtual bool GetCurrentAngle(int& available, int& current) const = 0;
    virtual bool GetCurrentVideoAttributes(DVD_VideoAttributes& attributes) const = 0;
};

class IDvdGraphBuilder {
public:
    virtual ~IDvdGraphBuilder() = default;
    // The graph the volume is rendered into; it answers the interfaces of QmFilterGraph.h.
    virtual bool GetFiltergraph(std::shared_ptr<IGraphBuilder>& graph) = 0;
    // Renders the DVD-Video volume at path (the VIDEO_TS folder, the folder holding it, an
    // image or a device) through the graph's free filters, held paused on its first picture.
    // False when the volume cannot be read or played (no valid VIDEO_TS, unreadable, encrypted
    // without a decryption library).
    virtual bool RenderDvdVideoVolume(const QString& path, int flags) = 0;
    // The navigator's interfaces and the graph's video window; each fails before rendering.
    virtual bool GetDvdInterface(std::shared_ptr<IDvdInfo2>& info) = 0;
    virtual bool GetDvdInterface(std::shared_ptr<IDvdControl2>& control) = 0;
    virtual bool GetDvdInterface(std::shared_ptr<IVideoWindow>& window) = 0;
    // Ends the navigator, also while its interfaces are still held: the command under way is
    // made to return, the command thread ends, then the graph stops. Commands do nothing and
    // interfaces are refused from then on. The owner of the graph calls it before the graph is
    // cleared; the destructor calls it too.
    virtual void Shutdown() = 0;
};

// A new DVD graph builder with an empty graph; none when GStreamer's DVD elements are missing.
// Needs InitMediaFramework.
std::shared_ptr<IDvdGraphBuilder> CreateDvdGraphBuilder();
