// The commands that open a dialog: options, file properties, colour control, About, donation
// and change log.
#include "app/MainFM.h"
#include "app/QmFileUtils.h"
#include "controls/QmGuard.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "dialogs/About.h"
#include "dialogs/ColorControlFM.h"
#include "dialogs/DonateFM.h"
#include "dialogs/FilePropertiesFM.h"
#include "dialogs/OptionsFM.h"
#include "dialogs/WhatsNewFM.h"
#include "engine/QmBaseMedia.h"
#include "i18n/LngMgr.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QScopeGuard>

#include <utility>

void TFMMain::acColorControlExecute()
{
    TFMColorControl dialog(this);
    ColorDialog = &dialog;
    ColorDialogActive = true;
    // Also when something below fails: events put the stored colours back again.
    const auto reopenStoredColors = qScopeGuard([this] {
        ColorDialogActive = false;
        ColorDialog = nullptr;
    });

    ShowPlayerColors(dialog);
    dialog.SetSaveSettings(true);
    // Only now, so filling the bars sends nothing to the player.
    dialog.OnColorsChange = [this](TFMColorControl* sender, int brightness, int contrast, int hue,
                                int saturation, int gamma) {
        ColorControlsChanged(sender, brightness, contrast, hue, saturation, gamma);
    };
    dialog.exec();
    if (dialog.SaveSettings()) {
        ColorCtrlSettingsObj->Brightness = dialog.Brightness();
        ColorCtrlSettingsObj->Contrast = dialog.Contrast();
        ColorCtrlSettingsObj->Hue = dialog.Hue();
        ColorCtrlSettingsObj->Saturation = dialog.Saturation();
        ColorCtrlSettingsObj->Gamma = dialog.Gamma();
    }
}

void TFMMain::acOptionsExecute()
{
    TFMOptions dialog(this);
    dialog.setWindowTitle(acOptions->text());
    dialog.PlayBackSettingsObj = PlayBackSettingsObj;
    dialog.PlayerSettingsObj = PlayerSettingsObj;
    dialog.ShortCuts = ShortCuts;
    dialog.FilterSettingsObj = FilterSettingsObj;
    dialog.OtherSettingsObj = OtherSettingsObj;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A new language takes effect at the next start.
    ApplyShortCuts();
    SeekBar->SetIncStep(PlayBackSettingsObj->VideoIncStep);
    VolumeBar->SetIncStep(PlayBackSettingsObj->AudioIncStep);
    ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
    // Switched back to one copy: this one takes later starts when no other copy does.
    if (!PlayerSettingsObj->AllowMultipleInstances)
        ListenForLaterStarts();
    // Kept at once: a lost display connection ends the program without a word.
    SaveState(QmShowError);
}

void TFMMain::ShowPlayerColors(TFMColorControl& dialog)
{
    // The bars show what the picture shows: values tried and not saved stay in effect until an
    // event or the next item puts the stored ones back.
    const TColorCtrlSettings& stored = *ColorCtrlSettingsObj;
    int colors[]
        = { stored.Brightness, stored.Contrast, stored.Hue, stored.Saturation, stored.Gamma };
    QString reason;
    if (!IsOpen() || !Player->HasVideo())
        reason = Translate(QStringLiteral("S_COLORS_NO_PICTURE"),
            QStringLiteral("There is no picture whose colours could be changed."));
    else if (!Player->HasColorControls())
        reason = Translate(QStringLiteral("S_COLORS_NOT_IN_MODE"),
            QStringLiteral("This renderer cannot change the colours. The VMR type \"Overlay\" "
                           "(Options, Filters) can."));
    else
        Player->GetColorControls(colors[0], colors[1], colors[2], colors[3], colors[4]);

    const TQmColorsChangeEvent handler = std::exchange(dialog.OnColorsChange, nullptr);
    dialog.SetBrightness(colors[0]);
    dialog.SetContrast(colors[1]);
    dialog.SetHue(colors[2]);
    dialog.SetSaturation(colors[3]);
    dialog.SetGamma(colors[4]);
    dialog.SetUnavailableReason(reason);
    dialog.OnColorsChange = handler;
}

void TFMMain::ColorControlsChanged(
    TFMColorControl*, int brightness, int contrast, int hue, int saturation, int gamma)
{
    // The item may have ended, and the next one started, while the dialog is open.
    if (Player)
        QmGuard([&] { Player->SetColorControls(brightness, contrast, hue, saturation, gamma); });
}

void TFMMain::ConnectDialogCommands()
{
    Bind(acOptions, [this] { acOptionsExecute(); });
    Bind(acProperties, [this] {
        if (Player)
            ShowFileProperties(Player->GetGraph());
    });
    Bind(acColorControl, [this] { acColorControlExecute(); });
    Bind(acAbout, [] { ShowAbout(GetVersionText(QCoreApplication::applicationFilePath())); });
    Bind(acDonate, [] { ShowDonate(QStringLiteral("QmPlayer")); });
    Bind(acWhatsNew, [this] { ShowWhatsNew(acWhatsNew->text()); });
}
