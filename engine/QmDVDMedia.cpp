/*
 * Drives a DVD-Video volume through the navigator's two interfaces: questions go to DvdInfo,
 * commands to DvdControl. Opening builds a graph, renders the volume, fetches the interfaces and
 * sets the options, in that order, because the navigator hands out its interfaces after a
 * successful render. Positions and lengths are exchanged as hours, minutes and seconds and turned
 * into whole seconds here. Mouse points are converted from window pixels to the disc's own pixels
 * before they are passed on. Without the interfaces, questions give a neutral value and commands
 * do nothing.
 */
#include "engine/QmDVDMedia.h"

#include "engine/QmDVDGraph.h"
#include "i18n/LngMgr.h"

#include <algorithm>

namespace {

// Media-time units (100 ns) in 100 seconds, the span the frame rate is measured over.
constexpr qint64 HundredSeconds = 1000000000;
// The divisor SelectTimeFormat falls back on when it gets no frame rate.
constexpr double MediaTimePerSecond = 10000000.0;

// Drops the frames, so the result is rounded down: 1:02:03 and any frame give 3723.
qint64 Seconds(const DVD_HMSF_TIMECODE& time)
{
    return time.bHours * 3600LL + time.bMinutes * 60LL + time.bSeconds;
}

} // namespace

TQmDVDPlayer::TQmDVDPlayer(QObject* owner)
    : TQmGraphPlayer(owner)
{
}

// Gives -1 when there is no location to read, which keeps that case apart from a real position of
// 0.
qint64 TQmDVDPlayer::GetPosition() const
{
    DVD_PLAYBACK_LOCATION2 location;
    if (!DvdInfo || !DvdInfo->GetCurrentLocation(location))
        return -1;
    return Seconds(location.TimeCode);
}

void TQmDVDPlayer::SetPosition(qint64 seconds)
{
    if (!DvdControl)
        return;
    // The hours travel in one byte, so anything above 255 hours would wrap round in the cast
    // below. Within the range, 5025 seconds become 1:23:45.
    seconds = std::clamp<qint64>(seconds, 0, 255 * 3600);
    DVD_HMSF_TIMECODE time;
    time.bHours = static_cast<quint8>(seconds / 3600);
    time.bMinutes = static_cast<quint8>(seconds % 3600 / 60);
    time.bSeconds = static_cast<quint8>(seconds % 60);
    // The result is not looked at: a time the navigator refuses, such as one at or past the
    // title's end, leaves the disc where it is.
    DvdControl->PlayAtTime(time, DVD_CMD_FLAG_Flush | DVD_CMD_FLAG_Block);
}

void TQmDVDPlayer::AcquireInterfaces()
{
    AcquireGraphInterfaces();
    // The cast relies on Graph being the TQmDVDGraph that OpenWith makes.
    const std::shared_ptr<IDvdGraphBuilder> builder
        = static_cast<TQmDVDGraph*>(Graph.get())->GetDvdGraphBuilder();
    std::shared_ptr<IVideoWindow> window;
    // The chain ends at the first interface refused, and VideoWindow then keeps what it held. The
    // navigator refuses all three until the volume is rendered, so this has to run after
    // RenderMedia.
    if (builder->GetDvdInterface(DvdInfo) && builder->GetDvdInterface(DvdControl)
        && builder->GetDvdInterface(window)) {
        VideoWindow = std::move(window);
        // Every graph is without a closed-caption decoder.
        if (MediaEvent)
            MediaEvent->SetNotifyFlags(0);
    }
}

void TQmDVDPlayer::ReleaseInterfaces()
{
    ReleaseGraphInterfaces();
    // Both pointers share ownership of the navigator, so holding on to them would keep it alive
    // after the graph is gone. With them empty, the methods below fall back to their neutral
    // values.
    DvdControl.reset();
    DvdInfo.reset();
}

void TQmDVDPlayer::Open(const QString& fileName, const TQmGraphFilterList* filters)
{
    OpenWith(fileName, filters, nullptr);
}

void TQmDVDPlayer::OpenWith(const QString& fileName, const TQmGraphFilterList* filters,
    const std::function<void()>& afterRender)
{
    // An exception from building, rendering, setting up or afterRender leaves the player half
    // open; Abandon clears up before the caller sees it.
    try {
        Graph = std::make_unique<TQmDVDGraph>(
            [this](TQmCustomGraph* graph, const QString& text) { GraphError(graph, text); });
        // The filters have to be in the graph object before RenderMedia, which inserts them ahead
        // of the disc's source.
        if (filters) {
            for (const auto& filter : *filters)
                Graph->AddUserFilter(*filter);
        }
        // Unlike the file player, the DVD player renders before it asks for its interfaces.
        Graph->RenderMedia(fileName, true);
        AcquireInterfaces();
        // Runs before afterRender, so that the callback finds the interfaces and the options in
        // place.
        SetPlaybackOptions();
        if (afterRender)
            afterRender();
    } catch (...) {
        Abandon();
        throw;
    }
    MixerPinConfig = GetMixerPinConfig(Graph->GetGraphBuilder().get());
    SelectTimeFormat();
    SetOwnerWindow(OwnerWindow);
    ReadVideoSize();
    // The state changes last, when the time format, the duration, the window and the video size
    // have been dealt with.
    SetState(psOpened);
}

void TQmDVDPlayer::SelectTimeFormat()
{
    if (MediaSeeking) {
        // The DVD times count hours, minutes and seconds; TimeDivisor is the file player's.
        if (MediaSeeking->IsFormatSupported(TIME_FORMAT_FRAME)) {
            if (!MediaSeeking->IsUsingTimeFormat(TIME_FORMAT_FRAME))
                MediaSeeking->SetTimeFormat(TIME_FORMAT_FRAME);
            qint64 frames = 0;
            // TimeDivisor becomes the number of format units in a second. Converting 100 seconds
            // instead of one keeps two decimals of the rate: 2997 frames give 29.97.
            TimeDivisor = MediaSeeking->ConvertTimeFormat(
                              frames, TIME_FORMAT_FRAME, HundredSeconds, TIME_FORMAT_MEDIA_TIME)
                    && frames > 0
                ? frames / 100.0
                : MediaTimePerSecond;
        } else {
            TimeDivisor = MediaTimePerSecond;
            if (!MediaSeeking->IsUsingTimeFormat(TIME_FORMAT_MEDIA_TIME))
                MediaSeeking->SetTimeFormat(TIME_FORMAT_MEDIA_TIME);
        }
        // The duration comes from the title's time code in whole seconds, so neither the format
        // chosen nor TimeDivisor enters into it.
        Duration = QueryDuration();
    }
}

void TQmDVDPlayer::SetPlaybackOptions()
{
    // Stops at the first option refused; a missing DvdControl counts as a refusal too. OpenWith
    // calls this inside its try block, so an error thrown from here leads to Abandon.
    const bool set = DvdControl && DvdControl->SetOption(DVD_ResetOnStop, false)
        && DvdControl->SetOption(DVD_NotifyParentalLevelChange, false)
        && DvdControl->SetOption(DVD_HMSF_TimeCodeEvents, true);
    if (!set)
        RaiseError(Translate(QStringLiteral("S_ERR_FAIL_SET_PB_OPTIONS"),
            QStringLiteral("Failed to set DVD Playback options")));
}

// In a menu the navigator has no title to measure and refuses, which gives 0 here.
qint64 TQmDVDPlayer::QueryDuration() const
{
    DVD_HMSF_TIMECODE total;
    int flags = 0;
    if (!DvdInfo || !DvdInfo->GetTotalTitleTime(total, flags))
        return 0;
    return Seconds(total);
}

void TQmDVDPlayer::Stop()
{
    // A second Stop is ignored, as it would interrupt a disc already on its way back to its
    // beginning.
    if (State == psClosed || State == psStopped || !MediaControl)
        return;
    // Switching the option off after the stop is the step that makes the navigator start the disc
    // over, so the order on, stop, off matters.
    const auto resetStop = [this] {
        if (DvdControl)
            DvdControl->SetOption(DVD_ResetOnStop, true);
        MediaControl->Stop();
        if (DvdControl)
            DvdControl->SetOption(DVD_ResetOnStop, false);
    };
    resetStop();
    // While the restart is still under way the navigator refuses this seek, and the restart itself
    // brings the disc to its beginning.
    SetPosition(0);
    FitVideo();
    MediaControl->Pause();
    FitVideo();
    SetState(psStopped);
    // The navigator queues no second restart while the first one runs or while the disc still
    // stands at its beginning.
    resetStop();
}

// The && is evaluated before the ?:, so the variable is read after a call that filled it, and a
// missing interface or a refusal gives 0. The queries below follow the same pattern.
int TQmDVDPlayer::GetTitleCount() const
{
    int titles = 0;
    return DvdInfo && DvdInfo->GetDVDVolumeInfo(titles) ? titles : 0;
}

int TQmDVDPlayer::GetChapterCount(int title) const
{
    int chapters = 0;
    return DvdInfo && DvdInfo->GetNumberOfChapters(title, chapters) ? chapters : 0;
}

// Chapters and titles count from 1, so the 0 of a menu cannot be mistaken for one.
int TQmDVDPlayer::GetCurrentChapter() const
{
    DVD_PLAYBACK_LOCATION2 location;
    return DvdInfo && DvdInfo->GetCurrentLocation(location) ? location.ChapterNum : 0;
}

int TQmDVDPlayer::GetCurrentTitle() const
{
    DVD_PLAYBACK_LOCATION2 location;
    return DvdInfo && DvdInfo->GetCurrentLocation(location) ? location.TitleNum : 0;
}

int TQmDVDPlayer::GetAudioStreamCount() const
{
    int available = 0;
    int current = 0;
    return DvdInfo && DvdInfo->GetCurrentAudio(available, current) ? available : 0;
}

// The number packs a two-letter language code, as LanguageCodeToId makes it; 0 stands for a code
// that is not two letters long as well as for a refusal.
int TQmDVDPlayer::GetAudioLanguage(int stream) const
{
    int language = 0;
    return DvdInfo && DvdInfo->GetAudioLanguage(stream, language) ? language : 0;
}

// Streams count from 0, so a 0 here may be the first stream or no answer; the stream count tells
// them apart.
int TQmDVDPlayer::GetCurrentAudioStream() const
{
    int available = 0;
    int current = 0;
    return DvdInfo && DvdInfo->GetCurrentAudio(available, current) ? current : 0;
}

int TQmDVDPlayer::GetCurrentSubpictureStream() const
{
    int available = 0;
    int current = 0;
    bool disabled = false;
    return DvdInfo && DvdInfo->GetCurrentSubpicture(available, current, disabled) ? current : 0;
}

// Gives false when nothing is known, as in a menu, so false does not prove that subpictures are
// showing.
bool TQmDVDPlayer::IsSubpictureDisabled() const
{
    int available = 0;
    int current = 0;
    bool disabled = false;
    return DvdInfo && DvdInfo->GetCurrentSubpicture(available, current, disabled) && disabled;
}

int TQmDVDPlayer::GetSubpictureStreamCount() const
{
    int available = 0;
    int current = 0;
    bool disabled = false;
    return DvdInfo && DvdInfo->GetCurrentSubpicture(available, current, disabled) ? available : 0;
}

int TQmDVDPlayer::GetSubpictureLanguage(int stream) const
{
    int language = 0;
    return DvdInfo && DvdInfo->GetSubpictureLanguage(stream, language) ? language : 0;
}

// The player is told whether subpictures are off, the navigator whether they are on, hence the
// negation.
void TQmDVDPlayer::SetSubpictureState(bool disabled)
{
    if (DvdControl)
        DvdControl->SetSubpictureState(!disabled, DVD_CMD_FLAG_Block);
}

int TQmDVDPlayer::GetAngleCount() const
{
    int available = 0;
    int current = 0;
    return DvdInfo && DvdInfo->GetCurrentAngle(available, current) ? available : 0;
}

int TQmDVDPlayer::GetCurrentAngle() const
{
    int available = 0;
    int current = 0;
    return DvdInfo && DvdInfo->GetCurrentAngle(available, current) ? current : 0;
}

void TQmDVDPlayer::PlayChapterInTitle(int title, int chapter)
{
    if (DvdControl)
        DvdControl->PlayChapterInTitle(title, chapter, DVD_CMD_FLAG_Block);
}

void TQmDVDPlayer::PlayChapter(int chapter)
{
    if (DvdControl)
        DvdControl->PlayChapter(chapter, DVD_CMD_FLAG_Block);
}

void TQmDVDPlayer::PlayTitle(int title)
{
    if (DvdControl)
        DvdControl->PlayTitle(title, DVD_CMD_FLAG_Block);
}

// Chapter steps count for a playing disc only; paused or stopped, the call is ignored.
void TQmDVDPlayer::PlayPrevChapter()
{
    if (DvdControl && State == psPlaying)
        DvdControl->PlayPrevChapter(DVD_CMD_FLAG_Block);
}

void TQmDVDPlayer::PlayNextChapter()
{
    // Waiting for the command's end is the blocking flag here.
    if (DvdControl && State == psPlaying)
        DvdControl->PlayNextChapter(DVD_CMD_FLAG_Block);
}

// The menu methods below all come through here, so they share the condition that the disc is
// playing.
void TQmDVDPlayer::ShowMenu(DVD_MENU_ID menu)
{
    if (DvdControl && State == psPlaying)
        DvdControl->ShowMenu(menu, DVD_CMD_FLAG_Flush | DVD_CMD_FLAG_Block);
}

void TQmDVDPlayer::ShowTitleMenu() { ShowMenu(DVD_MENU_Title); }
void TQmDVDPlayer::ShowRootMenu() { ShowMenu(DVD_MENU_Root); }
void TQmDVDPlayer::ShowSubpictureMenu() { ShowMenu(DVD_MENU_Subpicture); }
void TQmDVDPlayer::ShowAudioMenu() { ShowMenu(DVD_MENU_Audio); }
void TQmDVDPlayer::ShowAngleMenu() { ShowMenu(DVD_MENU_Angle); }
void TQmDVDPlayer::ShowChapterMenu() { ShowMenu(DVD_MENU_Chapter); }

void TQmDVDPlayer::SelectAudioStream(int stream)
{
    if (DvdControl)
        DvdControl->SelectAudioStream(stream, DVD_CMD_FLAG_None);
}

void TQmDVDPlayer::SelectSubpictureStream(int stream)
{
    if (DvdControl)
        DvdControl->SelectSubpictureStream(stream, DVD_CMD_FLAG_Block);
}

// Angles count from 1, and the navigator refuses a number beyond the angles available.
void TQmDVDPlayer::SelectAngle(int angle)
{
    if (DvdControl)
        DvdControl->SelectAngle(angle, DVD_CMD_FLAG_Block);
}

void TQmDVDPlayer::ActivateButton()
{
    if (DvdControl && State == psPlaying)
        DvdControl->ActivateButton();
}

// Any int passes the cast; the navigator refuses a value that is none of its four directions.
void TQmDVDPlayer::SelectRelativeButton(int direction)
{
    if (DvdControl && State == psPlaying)
        DvdControl->SelectRelativeButton(static_cast<DVD_RELATIVE_BUTTON>(direction));
}

// A point on the bars beside the picture has no disc pixel, so nothing is sent for it.
void TQmDVDPlayer::SelectAtPosition(const QPoint& point)
{
    QPoint pixel;
    if (DvdControl && State == psPlaying && ToVideoPixels(point, pixel))
        DvdControl->SelectAtPosition(pixel);
}

void TQmDVDPlayer::ActivateAtPosition(const QPoint& point)
{
    QPoint pixel;
    if (DvdControl && State == psPlaying && ToVideoPixels(point, pixel))
        DvdControl->ActivateAtPosition(pixel);
}

bool TQmDVDPlayer::VideoArea(QRect& area) const
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (!VideoWindow || !VideoWindow->GetWindowPosition(left, top, width, height))
        return false;
    // The points are the video window's own.
    area = QRect(0, 0, width, height);
    return true;
}

// The checks on area and aspect come first because both are divided by below.
bool TQmDVDPlayer::ToVideoPixels(const QPoint& point, QPoint& pixel) const
{
    QRect area;
    DVD_VideoAttributes video;
    if (!DvdInfo || !VideoArea(area) || area.width() <= 0 || area.height() <= 0
        || !DvdInfo->GetCurrentVideoAttributes(video) || video.AspectX <= 0 || video.AspectY <= 0)
        return false;
    const int width = area.width();
    const int height = area.height();
    // The video sink shows the picture as large as the window allows at its display aspect,
    // centred between bars.
    const double aspect = static_cast<double>(video.AspectX) / video.AspectY;
    // Fits the width first, then the height if that came out too tall. A 4:3 picture in a 1000 ×
    // 500 window would be 750 high, so it becomes about 667 × 500 with bars of about 167 at the
    // left and right.
    double shownWidth = width;
    double shownHeight = width / aspect;
    if (shownHeight > height) {
        shownHeight = height;
        shownWidth = height * aspect;
    }
    // The position as a fraction of the shown picture: in that window, point (500, 250) gives 0.5
    // and 0.5.
    const double x = (point.x() - area.left() - (width - shownWidth) / 2) / shownWidth;
    const double y = (point.y() - area.top() - (height - shownHeight) / 2) / shownHeight;
    // Leaving out 1 keeps the pixel below the resolution, so the last column and row are the
    // highest results.
    if (x < 0 || x >= 1 || y < 0 || y >= 1)
        return false;
    // Each axis is scaled by its own resolution, which also allows for pixels that are not square:
    // 0.5 and 0.5 on a 720 × 480 disc give (360, 240).
    pixel = QPoint(static_cast<int>(x * video.SourceResolutionX),
        static_cast<int>(y * video.SourceResolutionY));
    return true;
}
