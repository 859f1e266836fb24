// Codecs an item lacks: the note when it plays without a stream, and the desktop's codec
// installer, after whose success the item plays again.
#include "app/MainFM.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "controls/Slider.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmGraph.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>

#include <algorithm>

namespace {

// The installer details of missing, each once; none when the installer cannot help.
QStringList InstallerDetails(const std::vector<TQmMissingPlugin>& missing)
{
    // Keeps the order of first appearance: details "a", "", "a", "b" give "a", "b". Callers read
    // an empty result as a sign that there is nothing to hand to the installer.
    QStringList details;
    for (const TQmMissingPlugin& plugin : missing) {
        if (!plugin.InstallerDetail.isEmpty() && !details.contains(plugin.InstallerDetail))
            details << plugin.InstallerDetail;
    }
    return details;
}

QString InstallQuestion()
{
    return Translate(QStringLiteral("S_ASK_INSTALL_CODEC"),
        QStringLiteral("Do you want to search for the missing codec and install it?"));
}

} // namespace

// Asks in a modal box and returns true once the question has been put, whatever the answer. False
// means that nothing was shown, text included, because no detail is known, the installer is not
// supported or one is already running.
bool TFMMain::OfferCodecInstall(
    const QString& text, const std::vector<TQmMissingPlugin>& missing, const TCodecRetry& retry)
{
    if (InstallerDetails(missing).isEmpty() || !TQmCodecInstaller::IsSupported()
        || (CodecInstaller && CodecInstaller->IsRunning()))
        return false;
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
        text + QStringLiteral("\n\n") + InstallQuestion(), QMessageBox::Yes | QMessageBox::No,
        this);
    box.setObjectName(QStringLiteral("CodecInstallQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    // exec runs an event loop of its own, in which the window can be closed. FDestroyed is
    // therefore read after the answer, before an install is started on the window's behalf.
    if (box.exec() == QMessageBox::Yes && !FDestroyed)
        StartCodecInstall(missing, retry);
    return true;
}

// For an item that plays although a stream is missing. It needs a Player, shows a note on the
// picture and then makes an offer that does not block, so playback goes on meanwhile.
void TFMMain::NoteMissingStreams(int index, const QString& name)
{
    const std::vector<TQmMissingPlugin> missing = Player->GetMissingPlugins();
    if (missing.empty() || !OSD)
        return;
    QString note = MissingText(missing);
    // "No video" is said only when the player has no picture and a video plugin is among the
    // missing ones; otherwise the note is the plain list.
    if (!Player->HasVideo()
        && std::any_of(missing.begin(), missing.end(),
            [](const TQmMissingPlugin& plugin) { return plugin.Video; }))
        note = QmFormat(
            Translate(QStringLiteral("S_CAP_NO_VIDEO"), QStringLiteral("No video: %s")), { note });
    OSD->ShowText(note);

    const QStringList details = InstallerDetails(missing);
    // all_of is true for an empty list, so missing plugins without any installer detail end here
    // as well. One detail not declined before is enough to ask again.
    const bool declined = std::all_of(details.begin(), details.end(),
        [this](const QString& detail) { return DeclinedCodecs.contains(detail); });
    if (declined || !TQmCodecInstaller::IsSupported()
        || (CodecInstaller && CodecInstaller->IsRunning()))
        return;
    // The offer of an item played before is out of date.
    if (CodecOffer)
        CodecOffer->close();
    auto* offer = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(),
        note + QStringLiteral("\n\n") + InstallQuestion(), QMessageBox::Yes | QMessageBox::No,
        this);
    offer->setObjectName(QStringLiteral("CodecInstallOffer"));
    offer->setWindowModality(Qt::NonModal);
    // The box outlives this function and frees itself on closing, which is why it is made with
    // new.
    offer->setAttribute(Qt::WA_DeleteOnClose);
    const TCodecRetry retry { index, name, 0 };
    // The lambda runs long after this function has returned, so it holds copies of the lists and
    // of retry.
    connect(offer, &QMessageBox::buttonClicked, this,
        [this, offer, missing, details, retry](QAbstractButton* button) {
            if (offer->standardButton(button) != QMessageBox::Yes) {
                // Remembered so that the same codecs are not offered again. Closing an outdated
                // offer from code clicks no button and so does not count as declining.
                DeclinedCodecs << details;
                return;
            }
            QmGuard([&] {
                // A copy, since the captured retry cannot be changed. Its position stays 0 if
                // another item is playing by now.
                TCodecRetry resume = retry;
                // Where the sound has got to, so the picture joins it there.
                if (IsOpen() && PlayIndex == retry.Index)
                    resume.Position = std::max<qint64>(Player->GetPosition(), 0);
                StartCodecInstall(missing, resume);
            });
        });
    CodecOffer = offer;
    offer->show();
}

// Creates the installer on first use and keeps it for later ones. The callback only stores the
// result and posts the deferred work.
void TFMMain::StartCodecInstall(
    const std::vector<TQmMissingPlugin>& missing, const TCodecRetry& retry)
{
    if (!CodecInstaller)
        CodecInstaller = std::make_unique<TQmCodecInstaller>();
    const QString missingText = MissingText(missing);
    // The installer's window belongs to this one. Its result comes from the event loop, maybe
    // while another item is opening: it waits for the deferred work.
    const auto finished = [this, missingText, retry](TQmInstallResult result) {
        PendingCodecResult = TCodecResult { result, missingText, retry };
        PostDeferredWork();
    };
    // If the installer does not start, the failure takes the same route as a result that comes
    // later.
    if (!CodecInstaller->Start(InstallerDetails(missing), winId(), finished))
        finished(irFailed);
}

void TFMMain::CodecInstallFinished(const TCodecResult& result)
{
    // An aborted install ends without a message; the two failures name the codecs concerned.
    switch (result.Result) {
    case irInstalled:
        RetryAfterCodecInstall(result.Retry);
        break;
    case irNotFound:
        QmShowError(Translate(QStringLiteral("S_ERR_CODEC_NOT_FOUND"),
                        QStringLiteral("No package with the missing codec was found."))
            + QLatin1Char('\n') + result.MissingText);
        break;
    case irFailed:
        QmShowError(Translate(QStringLiteral("S_ERR_CODEC_INSTALL_FAILED"),
                        QStringLiteral("The missing codec could not be installed."))
            + QLatin1Char('\n') + result.MissingText);
        break;
    case irAborted:
        break;
    }
}

// Plays the item again now that its codec is there. The index is believed only if the name at that
// row still fits: an item stored as row 3 that has moved to row 2 is found by name, and among
// equal names the first is taken.
void TFMMain::RetryAfterCodecInstall(const TCodecRetry& retry)
{
    int index = retry.Index;
    if (index < 0 || index >= LBPlayList->count()
        || LBPlayList->item(index)->text() != retry.Name) {
        const auto found = LBPlayList->findItems(retry.Name, Qt::MatchExactly);
        index = found.isEmpty() ? -1 : LBPlayList->row(found.front());
    }
    // The play-list has changed meanwhile, or another of its items has been opened since.
    if (index < 0 || (IsOpen() && PlayIndex != index))
        return;
    // Worked out before ClosePlayer, after which the item no longer counts as open. If it was not
    // open, it plays from the start.
    const bool resume = IsOpen() && retry.Position > 0;
    QmGuard([&] {
        ClosePlayer(false);
        PlayIndex = index;
        RedrawPlayList();
        PlayItem(index);
        if (resume) {
            Player->SetPosition(retry.Position);
            // The slider takes the position read back from the player, which may have landed
            // beside the one asked for.
            SeekBar->SetPosition(Player->GetPosition());
        }
    });
}
