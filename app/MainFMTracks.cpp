// The Tracks menu of the main window: a file's audio and subtitle tracks, the commands that
// step through them, and subtitle files opened from a dialog or dropped on the picture.
#include "app/MainFM.h"
#include "app/TrackChoice.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmSubtitleFiles.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

namespace {

// Turns the tracks the file player reports into checkable menu items, and carries a choice made
// there or by the stepping commands back to the player. Each path asks FilePlayer first, so
// without an open file player nothing is selected or loaded. BuildTracksMenu also fills
// TrackCount, which the stepping commands rely on, so it has to run again whenever the set of
// tracks changes. SelectTrack leaves the items in place and only moves their checks. Index -1
// means subtitles off.
QString TrackText(TQmTrackKind kind, const QString& caption)
{
    return kind == tkAudio
        ? QmFormat(Translate(QStringLiteral("S_CAP_AUDIO_TRACK"), QStringLiteral("Audio : %s")),
            { caption })
        : QmFormat(
            Translate(QStringLiteral("S_CAP_SUBTITLE_TRACK"), QStringLiteral("Subtitles : %s")),
            { caption });
}

QString OffCaption() { return Translate(QStringLiteral("S_CAP_TRACK_OFF"), QStringLiteral("Off")); }

} // namespace

TQmCustomMDAPlayer* TFMMain::FilePlayer() const
{
    // The cast gives null both for no player and for a player of another kind, so callers need a
    // single test.
    auto* player = dynamic_cast<TQmCustomMDAPlayer*>(Player.get());
    return player && player->GetState() != psClosed ? player : nullptr;
}

void TFMMain::BuildTracksMenu()
{
    miTracks->clear();
    TQmCustomMDAPlayer* player = FilePlayer();
    const auto addKind = [&](TQmTrackKind kind, const QString& heading, const char* name) {
        const std::vector<TQmTrack> tracks
            = player ? player->GetTracks(kind) : std::vector<TQmTrack>();
        // Stored before the early return below, so a kind without tracks resets its count to 0
        // instead of keeping the last file's.
        TrackCount[kind] = static_cast<int>(tracks.size());
        // Audio without tracks gets no section at all; subtitles keep their heading and the Off
        // item even when no player is open.
        if (tracks.empty() && kind == tkAudio)
            return;
        miTracks->addSection(heading);
        // Without a player this is -1, which matches the Off item and leaves it checked.
        const int current = player ? player->GetCurrentTrack(kind) : -1;
        const auto addItem = [&](const QString& caption, int index, const QString& objectName) {
            // The menu is the parent, so clear() at the next rebuild deletes the item.
            auto* item = new QAction(caption, miTracks);
            item->setObjectName(objectName);
            item->setCheckable(true);
            item->setChecked(index == current);
            item->setProperty("qmTrackKind", static_cast<int>(kind));
            item->setProperty("qmTrack", index);
            // Kind and index are captured by value because the signal comes after this method has
            // returned.
            connect(item, &QAction::triggered, this,
                [this, kind, index] { QmGuard([&] { SelectTrack(kind, index); }); });
            miTracks->addAction(item);
        };
        if (kind == tkSubtitle)
            addItem(OffCaption(), -1, QStringLiteral("miSubtitlesOff"));
        // Captions count from 1 and object names from 0: the first audio track is number 1 in its
        // caption but miAudioTrack0 by name.
        for (int i = 0; i < static_cast<int>(tracks.size()); ++i)
            addItem(TrackCaption(tracks[static_cast<size_t>(i)], i + 1), i,
                QString::fromLatin1(name) + QString::number(i));
    };
    addKind(tkAudio, Translate(QStringLiteral("S_CAP_AUDIO_TRACKS"), QStringLiteral("Audio")),
        "miAudioTrack");
    addKind(tkSubtitle, Translate(QStringLiteral("S_CAP_SUBTITLES"), QStringLiteral("Subtitles")),
        "miSubtitleTrack");
    miTracks->addSeparator();
    miTracks->addActions({ acNextAudioTrack, acNextSubtitle, acOpenSubtitleFile });
}

void TFMMain::ChooseStartTracks()
{
    if (TQmCustomMDAPlayer* player = FilePlayer()) {
        const TQmTrackChoice choice = ChooseTracks(
            player->GetTracks(tkAudio), player->GetTracks(tkSubtitle), SystemLanguageName);
        // A negative audio choice leaves the player's current track alone, while a negative
        // subtitle choice is passed on and switches subtitles off.
        if (choice.Audio >= 0)
            player->SelectTrack(tkAudio, choice.Audio);
        player->SelectTrack(tkSubtitle, choice.Subtitle);
    }
    BuildTracksMenu();
}

void TFMMain::SelectTrack(TQmTrackKind kind, int index)
{
    TQmCustomMDAPlayer* player = FilePlayer();
    if (!player)
        return;
    player->SelectTrack(kind, index);
    // Read back from the player, so the OSD and the checks show the track it reports, not the one
    // asked for.
    const int current = player->GetCurrentTrack(kind);
    const std::vector<TQmTrack> tracks = player->GetTracks(kind);
    OSD->ShowText(TrackText(kind,
        current < 0 ? OffCaption()
                    : TrackCaption(tracks[static_cast<size_t>(current)], current + 1)));
    // Only the checks change: the item chosen may be the one whose signal runs this.
    for (QAction* item : miTracks->actions()) {
        // Headings, separators and the command actions lack these properties, and a missing kind
        // reads as 0; the isValid test keeps them out.
        if (item->property("qmTrackKind").toInt() == kind && item->property("qmTrack").isValid())
            item->setChecked(item->property("qmTrack").toInt() == current);
    }
}

bool TFMMain::OpenSubtitleFile(const QString& fileName)
{
    TQmCustomMDAPlayer* player = FilePlayer();
    if (!player)
        return false;
    if (!player->OpenSubtitleFile(fileName)) {
        QmShowError(QmFormat(Translate(QStringLiteral("S_ERR_NO_SUBTITLES"),
                                 QStringLiteral("Can't read subtitles from \"%s\"!")),
            { fileName }));
        return false;
    }
    // Rebuilding brings the menu and TrackCount in line with the player's track list after the
    // load.
    BuildTracksMenu();
    OSD->ShowText(TrackText(tkSubtitle, QFileInfo(fileName).fileName()));
    return true;
}

void TFMMain::acOpenSubtitleFileExecute()
{
    QFileDialog dialog(this, acOpenSubtitleFile->text());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({ QStringLiteral("Subtitle Files (*.srt *.ass *.ssa *.vtt *.sub)"),
        QStringLiteral("All Files (*)") });
    // Starts in the folder of the current play-list item, provided PlayIndex still points into the
    // list.
    if (PlayIndex >= 0 && PlayIndex < LBPlayList->count())
        dialog.setDirectory(QFileInfo(LBPlayList->item(PlayIndex)->text()).absolutePath());
    // The dialog runs an event loop: the item may have been closed meanwhile, which
    // OpenSubtitleFile finds out for itself.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenSubtitleFile(dialog.selectedFiles().first());
}

void TFMMain::acNextAudioTrackExecute()
{
    // Wraps around: with two tracks, 1 goes to (1 + 1) % 2 = 0. The count test also keeps the
    // modulus from being zero.
    if (TQmCustomMDAPlayer* player = FilePlayer(); player && TrackCount[tkAudio] > 1)
        SelectTrack(tkAudio, (player->GetCurrentTrack(tkAudio) + 1) % TrackCount[tkAudio]);
}

void TFMMain::acNextSubtitleExecute()
{
    // Through every subtitle track, then off.
    if (TQmCustomMDAPlayer* player = FilePlayer(); player && TrackCount[tkSubtitle] > 0) {
        // With three tracks the steps run -1, 0, 1, 2, and then 3 is out of range and becomes -1
        // again.
        const int next = player->GetCurrentTrack(tkSubtitle) + 1;
        SelectTrack(tkSubtitle, next < TrackCount[tkSubtitle] ? next : -1);
    }
}

bool TFMMain::SubtitleFilesDropped(const QStringList& fileNames)
{
    TQmCustomMDAPlayer* player = FilePlayer();
    // One file of another type makes the whole drop count as not handled.
    if (!player || !player->HasVideo() || fileNames.isEmpty()
        || !std::all_of(fileNames.begin(), fileNames.end(), IsSubtitleFileName))
        return false;
    // Only the first file is loaded. The drop counts as handled even if loading fails, since
    // OpenSubtitleFile has shown the error itself.
    OpenSubtitleFile(fileNames.first());
    return true;
}

void TFMMain::ConnectTrackCommands()
{
    Bind(acOpenSubtitleFile, [this] { acOpenSubtitleFileExecute(); });
    Bind(acNextAudioTrack, [this] { acNextAudioTrackExecute(); });
    Bind(acNextSubtitle, [this] { acNextSubtitleExecute(); });
    // Gives the menu its contents and TrackCount its values before any file is opened.
    BuildTracksMenu();
}
