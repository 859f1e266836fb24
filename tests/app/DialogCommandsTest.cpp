// The commands that open a dialog: colour control on a playing item, the About box by F1, the
// donation window and the change log.
#include "app/MainFM.h"
#include "controls/QmGuard.h"
#include "dialogs/About.h"
#include "dialogs/ColorControlFM.h"
#include "dialogs/DonateFM.h"
#include "dialogs/WhatsNewFM.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmFilterClass.h"
#include "engine/QmGraphFilter.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/QmUserGraph.h"
#include "settings/Settings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TColors = std::array<int, 5>;
// The order is brightness, contrast, hue, saturation, gamma. Bars, PlayerColors and Stored return
// the same order, so their results can be compared directly.
const TColors Neutral = { 750, 10000, 0, 10000, 1 };

// The controller's own event reaction, as when the graph posts an event that is none of the
// end of stream and the DVD events with a menu of their own.
constexpr int AnyOtherEvent = 0x0D;

// The five colour values can be read from three places: the dialog's bars, the player and the
// stored settings. Reading each on its own lets a test tell which of them a step has changed and
// which it has left alone.
class DialogCommandsTest : public WindowFixture {
protected:
    // Runs command, which shows a modal window; inside that window's event loop, hands the
    // window of type T to body, which must close it.
    template <typename T> void WithModal(QAction* action, std::function<void(T*)> body)
    {
        bool ran = false;
        // The timer has to be queued before the command runs, because Trigger does not return
        // until the modal window is closed. The timeout is then delivered by that window's own
        // event loop.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            // Set before the type check, so a window of the wrong kind is reported once and not
            // also as a body that never ran.
            ran = true;
            if (!window) {
                ADD_FAILURE() << "no modal window of the expected kind";
                // A window of another kind must be closed too, or its event loop would go on and
                // Trigger would never return.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            body(window);
        });
        Trigger(action);
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    static TColors Bars(const TFMColorControl* dialog)
    {
        return { dialog->Brightness(), dialog->Contrast(), dialog->Hue(), dialog->Saturation(),
            dialog->Gamma() };
    }

    TColors PlayerColors() const
    {
        TColors c {};
        Window->Player->GetColorControls(c[0], c[1], c[2], c[3], c[4]);
        return c;
    }

    static TColors Stored()
    {
        const TColorCtrlSettings& s = *ColorCtrlSettingsObj;
        return { s.Brightness, s.Contrast, s.Hue, s.Saturation, s.Gamma };
    }

    // The mean grey level of the middle of what the video panel shows on the screen, away from
    // any border around the picture.
    double PictureMean() const
    {
        const QRect panel = Window->PnlVideo->rect();
        // The middle half in each direction: a panel of 640x480 gives a rectangle of 320x240
        // starting at (160, 120).
        const QRect middle(
            panel.width() / 4, panel.height() / 4, panel.width() / 2, panel.height() / 2);
        // The grab reads the screen at the panel's place, so another window lying over the panel
        // would be measured as well. Format_Grayscale8 has one byte per pixel, which lets the
        // inner loop use x as the byte index.
        const QImage shot = Window->screen()
                                ->grabWindow(Window->PnlVideo->winId(), middle.x(), middle.y(),
                                    middle.width(), middle.height())
                                .toImage()
                                .convertToFormat(QImage::Format_Grayscale8);
        // Without this, an empty shot would lead to a division by zero. No mean of grey levels is
        // negative, so -1 cannot pass for a measured picture.
        if (shot.isNull())
            return -1;
        double sum = 0;
        for (int y = 0; y < shot.height(); ++y) {
            // Rows of a QImage are padded to four bytes, so each row start is asked for instead of
            // being worked out from the width.
            const uchar* line = shot.constScanLine(y);
            for (int x = 0; x < shot.width(); ++x)
                sum += line[x];
        }
        return sum / (double(shot.width()) * shot.height());
    }

    // A grey clip long enough to stay playing through a test, with the colour mixer in its
    // graph through a user graph, and state changes of its player counted.
    void OpenGreyClipWithMixer()
    {
        // Ten frames a second for 20 seconds make 200 frames. The ffv1 codec is lossless, so
        // encoding does not shift the grey.
        const QString clip = QmMediaFixtures::Clip(QStringLiteral("grey-320x240-20s.mkv"),
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=gray:size=320x240:rate=10:duration=20"),
                QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-f"),
                QStringLiteral("matroska") });
        auto graph = std::make_unique<TUserGraph>();
        graph->LoadFromString(
            QStringLiteral("Colours|0|mkv|Overlay Mixer=") + GuidToString(CLSID_OverlayMixer));
        // The settings take over the user graph, and graph is null afterwards. This has to come
        // before Open, so that the entry for mkv is there when the clip is opened.
        FilterSettingsObj->UserGraphs.Add(std::move(graph));
        Open({ clip });
        // A skip raised in Open only leaves Open. For the same reason the tests ask IsSkipped
        // again after calling this method.
        if (testing::Test::IsSkipped())
            return;
        // Counting starts after opening, so the changes on the way to playing are not included.
        StateChanges = 0;
        // The handler that was installed is copied and called from the new one. Without that the
        // window would no longer hear of state changes.
        TQmStateChangeCallback controller = Window->Player->OnStateChange;
        Window->Player->OnStateChange = [this, controller](TQmCustomPlayer* sender) {
            ++StateChanges;
            controller(sender);
        };
    }

    int StateChanges = 0;
};

TEST_F(DialogCommandsTest, ABarMovedDuringPlaybackChangesThePictureAtOnceWithoutAStateChange)
{
    OpenGreyClipWithMixer();
    if (IsSkipped())
        return;
    ASSERT_EQ(Stored(), Neutral);
    // The clip's grey, 128, on the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(PictureMean() - 128) < 10; }, 5000))
        << PictureMean();
    // Later checks compare with this measured value and not with 128. If the screen shows 126, the
    // brightened picture must exceed 206 and the restored one must lie between 116 and 136.
    const double grey = PictureMean();

    WithModal<TFMColorControl>(Window->acColorControl, [&](TFMColorControl* dialog) {
        EXPECT_TRUE(Window->ColorDialogActive);
        EXPECT_EQ(dialog->parentWidget(), Window);
        EXPECT_EQ(Bars(dialog), Neutral);
        EXPECT_TRUE(dialog->SaveSettings());

        // Out of the way of the screenshots.
        dialog->move(Window->frameGeometry().right() + 20, Window->frameGeometry().top());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(PictureMean() - grey) < 10; }, 3000));

        // Setting the value sends the slider's change signal. The player must hold the new value
        // as soon as the call returns, and only the picture is given time to follow.
        dialog->TrBBritness->setValue(9000);
        EXPECT_EQ(PlayerColors(), (TColors { 9000, 10000, 0, 10000, 1 }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return PictureMean() > grey + 80; }, 3000))
            << "grey " << grey << ", now " << PictureMean();

        // While the window is open, events leave the tried values alone.
        Window->Player->OnGraphEvent(AnyOtherEvent, 0, 0);
        EXPECT_EQ(PlayerColors(), (TColors { 9000, 10000, 0, 10000, 1 }));

        // With the box cleared, closing must not write the tried values to the settings. It starts
        // out ticked, as the SaveSettings check above shows.
        dialog->ChBSaveSettings->setChecked(false);
        dialog->close();
    });
    EXPECT_EQ(StateChanges, 0);
    EXPECT_EQ(Window->Player->GetState(), psPlaying);
    EXPECT_FALSE(Window->ColorDialogActive);
    // Not saved: the stored values stay, the picture keeps the tried ones until an event.
    EXPECT_EQ(Stored(), Neutral);
    EXPECT_EQ(PlayerColors(), (TColors { 9000, 10000, 0, 10000, 1 }));
    // Opened again, the bars show what the picture shows, not the stored values.
    WithModal<TFMColorControl>(Window->acColorControl, [&](TFMColorControl* dialog) {
        EXPECT_EQ(Bars(dialog), (TColors { 9000, 10000, 0, 10000, 1 }));
        EXPECT_TRUE(dialog->TrBBritness->isEnabled());
        EXPECT_TRUE(dialog->LblUnavailable->isHidden());
        dialog->ChBSaveSettings->setChecked(false);
        dialog->close();
    });
    EXPECT_EQ(PlayerColors(), (TColors { 9000, 10000, 0, 10000, 1 }));
    // The same event that left the tried values alone while the dialog was open now brings back
    // the stored ones, since ColorDialogActive is false again.
    Window->Player->OnGraphEvent(AnyOtherEvent, 0, 0);
    EXPECT_EQ(PlayerColors(), Neutral);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(PictureMean() - grey) < 10; }, 3000));
}

TEST_F(DialogCommandsTest, ClosingWithSaveSettingsStoresTheValuesAndEventsKeepThem)
{
    OpenGreyClipWithMixer();
    if (IsSkipped())
        return;
    WithModal<TFMColorControl>(Window->acColorControl, [&](TFMColorControl* dialog) {
        // Only two bars are moved, so the stored result must differ from Neutral in its third and
        // fifth values and nowhere else. The save box stays ticked.
        dialog->TrBHue->setValue(-180);
        dialog->TrBGama->setValue(200);
        dialog->close();
    });
    const TColors tried = { 750, 10000, -180, 10000, 200 };
    EXPECT_EQ(Stored(), tried);
    Window->Player->OnGraphEvent(AnyOtherEvent, 0, 0);
    EXPECT_EQ(PlayerColors(), tried);
    EXPECT_EQ(StateChanges, 0);
}

TEST_F(DialogCommandsTest, TheBarsFollowTheItemsThatStartAndEndWhileTheDialogIsOpen)
{
    OpenGreyClipWithMixer();
    if (IsSkipped())
        return;
    WithModal<TFMColorControl>(Window->acColorControl, [&](TFMColorControl* dialog) {
        // A value other than the stored one is tried first, so that the Neutral check further down
        // proves it was not carried over to the next item.
        dialog->TrBBritness->setValue(9000);
        // The list ends: nothing is left to change.
        Window->ClosePlayer(false);
        EXPECT_FALSE(dialog->TrBBritness->isEnabled());
        EXPECT_EQ(dialog->LblUnavailable->text(),
            QStringLiteral("There is no picture whose colours could be changed."));

        // The next item starts with the stored colours, and the dialog shows and governs them.
        QmGuard([this] { Window->PlayItem(0); });
        // The wait runs inside the dialog's event loop, so the item reaches the playing state
        // while the dialog is still open.
        EXPECT_TRUE(WaitForState(psPlaying));
        EXPECT_TRUE(dialog->TrBBritness->isEnabled());
        EXPECT_TRUE(dialog->LblUnavailable->isHidden());
        EXPECT_EQ(Bars(dialog), Neutral);
        EXPECT_EQ(PlayerColors(), Neutral);
        dialog->TrBHue->setValue(90);
        // The dialog is still open, so the event must keep the tried hue for the new item too,
        // while the other four values remain the stored ones.
        Window->Player->OnGraphEvent(AnyOtherEvent, 0, 0);
        EXPECT_EQ(PlayerColors(), (TColors { 750, 10000, 90, 10000, 1 }));
        dialog->ChBSaveSettings->setChecked(false);
        dialog->close();
    });
    EXPECT_EQ(Stored(), Neutral);
}

TEST_F(DialogCommandsTest, WhereTheColoursCannotBeChangedTheBarsAreDisabledAndSayWhy)
{
    const struct {
        int VMRType;
        QString Clip;
        QString Reason;
    } cases[] = {
        { 2, QmMediaFixtures::VideoWithAudio(),
            QStringLiteral("This renderer cannot change the colours. The VMR type \"Overlay\" "
                           "(Options, Filters) can.") },
        { 1, QmMediaFixtures::AudioTone(),
            QStringLiteral("There is no picture whose colours could be changed.") },
    };
    // A brightness other than the neutral 750 shows that the bars fall back on the stored settings
    // when the colours cannot be changed.
    ColorCtrlSettingsObj->Brightness = 6000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.VMRType);
        // Set before Open, so that the clip is opened with the renderer type of this case.
        FilterSettingsObj->VMRType = quint8(c.VMRType);
        Open({ c.Clip });
        if (IsSkipped())
            return;
        WithModal<TFMColorControl>(Window->acColorControl, [&](TFMColorControl* dialog) {
            // The visibility and geometry checks below need a window that is really shown and laid
            // out.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // The element type is spelled out because the list mixes sliders and a button, from
            // which no common pointer type would be deduced.
            for (QWidget* control : std::initializer_list<QWidget*> { dialog->TrBBritness,
                     dialog->TrBContrast, dialog->TrBHue, dialog->TrBSaturation, dialog->TrBGama,
                     dialog->BtnResetDefColors })
                EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
            EXPECT_TRUE(dialog->LblUnavailable->isVisible());
            EXPECT_EQ(dialog->LblUnavailable->text(), c.Reason);
            // The whole reason fits in the window.
            EXPECT_TRUE(dialog->rect().contains(dialog->LblUnavailable->geometry()));
            // heightForWidth gives the height the wrapped text needs at the label's present width.
            // If the text needs 48 pixels, a label 32 pixels high would cut it off and fail here.
            EXPECT_GE(dialog->LblUnavailable->height(),
                dialog->LblUnavailable->heightForWidth(dialog->LblUnavailable->width()));
            EXPECT_EQ(Bars(dialog), (TColors { 6000, 10000, 0, 10000, 1 }));
            // Closed with the save box untouched. The second case expects 6000 again, so closing
            // with disabled bars must leave the stored brightness as it was.
            dialog->close();
        });
        Window->ClosePlayer(false);
    }
}

TEST_F(DialogCommandsTest, F1OpensTheAboutBoxAndEscapeClosesIt)
{
    Window->UpdateActions();
    for (QAction* action : { Window->acAbout, Window->acDonate, Window->acWhatsNew })
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    bool shown = false;
    // WithModal starts from an action, but here the key itself is under test, so the timer is set
    // up by hand. It must again be queued first, because the key click returns only after the box
    // has closed.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TFMAbout*>(QApplication::activeModalWidget());
        // A failed ASSERT only leaves this lambda. As shown is still false then, the check after
        // the key click fails as well.
        ASSERT_NE(about, nullptr);
        shown = true;
        // The version is written out here, so this text must change together with the program's
        // version.
        EXPECT_EQ(about->LProductVersion->text(), QStringLiteral("v0.7.2"));
        QTest::keyClick(about, Qt::Key_Escape);
    });
    QTest::keyClick(Window, Qt::Key_F1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogCommandsTest, TheDonationWindowNamesTheProgramAndTheChangeLogItsCommand)
{
    WithModal<TFMDonate>(Window->acDonate, [](TFMDonate* donate) {
        EXPECT_TRUE(donate->LblTextTop->text().contains(QStringLiteral("If you like QmPlayer ")));
        EXPECT_TRUE(donate->LblTextBottom->text().startsWith(QStringLiteral("QmPlayer is ")));
        donate->close();
    });
    // The title is expected to come from the command's current text. A caption set just before
    // opening would expose a title fixed in the dialog.
    Window->acWhatsNew->setText(QStringLiteral("Neuigkeiten ..."));
    WithModal<TFMWhatsNew>(Window->acWhatsNew, [](TFMWhatsNew* whatsNew) {
        EXPECT_EQ(whatsNew->windowTitle(), QStringLiteral("Neuigkeiten ..."));
        whatsNew->close();
    });
}

} // namespace
