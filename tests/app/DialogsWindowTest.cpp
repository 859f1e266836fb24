// The dialogs opened from the main window: the options' result applied at once (shortcuts, a
// key shared by two commands), a language chosen there in effect at the next start, and the
// file properties dialog surviving the player it was opened for.
#include "app/QmHandover.h"
#include "controls/QmGuard.h"
#include "controls/VolumeBar.h"
#include "dialogs/FilePropertiesFM.h"
#include "dialogs/OptionsFM.h"
#include "dialogs/QmHotKeyEdit.h"
#include "dialogs/QmRadioGroup.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmFilterProperties.h"
#include "i18n/LngMgr.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Runs the Options command and body on the dialog while it is up; body closes it.
void WithOptions(TFMMain* window, const std::function<void(TFMOptions&)>& body,
    const std::function<void(QAction*)>& trigger)
{
    // The flag is set before body is called. If body runs an event loop of its own, further ticks
    // find it set and do not call body a second time.
    bool ran = false;
    // Polling every 20 ms finds the dialog however long it takes to appear. The timer is local, so
    // no tick can reach the captured variables after the function returns.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TFMOptions*>(QApplication::activeModalWidget());
        if (dialog && !ran) {
            ran = true;
            body(*dialog);
        }
    });
    poll.start(20);
    // This blocks until body has closed the dialog. The caller supplies the way to trigger,
    // because a window made without the fixture has no Trigger method to use.
    trigger(window->acOptions);
    EXPECT_TRUE(ran) << "the options did not open";
}

void SetKey(TFMOptions& dialog, const QString& caption, std::uint16_t code)
{
    const auto rows = dialog.LVShortCuts->findItems(caption, Qt::MatchExactly);
    // Exactly one row must match, or front would be missing or ambiguous. A failure here only
    // leaves SetKey, and the caller's body goes on to close the dialog.
    ASSERT_EQ(rows.size(), 1) << caption.toStdString();
    // The row has to be current before the button is clicked, as the click assigns the key to the
    // selected command.
    dialog.LVShortCuts->setCurrentItem(rows.front());
    dialog.HKShortCut->SetHotKey(code);
    dialog.BtnSetShortCut->click();
}

class DialogsWindowTest : public WindowFixture {
protected:
    void Options(const std::function<void(TFMOptions&)>& body)
    {
        WithOptions(Window, body, [this](QAction* action) { Trigger(action); });
    }
};

// This is the code SetHotKey takes, not a Qt key value. The tests press Qt::Key_F7 for it.
constexpr std::uint16_t F7 = 0x76;

} // namespace

TEST_F(DialogsWindowTest, ANewShortCutWorksAtOnceAndASharedOneForTheFirstCommandOnly)
{
    // Both commands toggle, so the states before the key press are kept and compared, whatever the
    // defaults are.
    const bool status = Window->acShowStatusPanel->isChecked();
    const bool controls = Window->acShowControlPanel->isChecked();
    Options([](TFMOptions& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options ..."));
        SetKey(dialog, QStringLiteral("Show Status Panel"), F7);
        SetKey(dialog, QStringLiteral("Show Control Panel"), F7);
        // The second assignment is accepted, but the dialog names the command that already has the
        // key.
        EXPECT_TRUE(
            dialog.STShortCutConflict->text().contains(QStringLiteral("\"Show Status Panel\"")));
        dialog.BtnOK->click();
    });
    // Shortcuts answer in the active window; it becomes active again once the dialog is gone.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    // A single press must toggle the status panel and leave the control panel alone, although both
    // commands were given F7.
    QTest::keyClick(Window->PnlVideo, Qt::Key_F7);
    EXPECT_NE(Window->acShowStatusPanel->isChecked(), status);
    EXPECT_EQ(Window->acShowControlPanel->isChecked(), controls);
}

TEST_F(DialogsWindowTest, MultipleInstancesAllowedInTheOptionsTakeEffectForTheNextStart)
{
    const QString server = HandoverServerName(TFMMain::MainTitle());
    const auto handOver = [&] {
        // The sender waits for an answer that this thread has to give. Sending from here directly
        // would block the event loop that answers, so it runs in a thread of its own.
        auto sent = std::async(
            std::launch::async, [&] { return SendHandover(server, { QStringLiteral("/x.avi") }); });
        // Waits at most 5 ms at a time and handles events in between, until the sender has its
        // result.
        while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        // The result has three outcomes: true for taken over, false for declined, and empty. An
        // empty one equals neither expected value, so it fails both checks below.
        return sent.get();
    };
    const auto allow = [this](bool on) {
        Options([on](TFMOptions& dialog) {
            dialog.ChBAllowMultipleInstances->setChecked(on);
            dialog.BtnOK->click();
        });
    };
    QmMessageBoxCatcher boxes;
    allow(true);
    // Declined: the later start opens its own window, and nothing changes here.
    EXPECT_EQ(handOver(), std::optional<bool>(false));
    // Anything still queued gets its chance to arrive before the list is checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Lines().isEmpty());

    allow(false);
    EXPECT_EQ(handOver(), std::optional<bool>(true));
    // The answer can reach the sender before the line is in the list, so the list is waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Lines() == QStringList { "/x.avi" }; }, 5000));
}

TEST_F(DialogsWindowTest, CancelChangesNothing)
{
    const QList<QKeySequence> before = Window->acShowStatusPanel->shortcuts();
    Options([](TFMOptions& dialog) {
        // SetKey also clicks the button that assigns the key, so this shows that an assignment
        // stays inside the dialog until OK.
        SetKey(dialog, QStringLiteral("Show Status Panel"), F7);
        dialog.BtnCancel->click();
    });
    EXPECT_EQ(Window->acShowStatusPanel->shortcuts(), before);
}

TEST_F(DialogsWindowTest, OkStoresTheOptionsThePlayListAndTheVolumeAtOnce)
{
    // Nothing else may save them: a lost display connection ends the program on the spot.
    PlayerSettingsObj->RememberPlayList = true;
    Window->LBPlayList->addItem(QStringLiteral("/media/one.avi"));
    Window->VolumeBar->SetPosition(64);
    Options([](TFMOptions& dialog) {
        dialog.ChBAlwaysOnTop->setChecked(true);
        dialog.BtnOK->click();
    });
    // The file is read while the window is still open, so the values must have been written by OK
    // and not by the program's shutdown.
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("PLAYER/AlwaysOnTop").toString(), "1");
    EXPECT_EQ(stored.value("OTHER/Volume").toString(), "64");
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), "/media/one.avi");
}

TEST_F(DialogsWindowTest, ThePropertiesDialogKeepsItsFiltersWhenTheItemIsReplacedUnderIt)
{
    const QString clip = QmMediaFixtures::VideoWithAudio();
    Open({ clip });
    bool replaced = false;
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TFMFileProperties*>(QApplication::activeModalWidget());
        // WaitForState below handles events, so this timer can tick again while the dialog is
        // still up. The flag keeps the item from being replaced twice.
        if (!dialog || replaced)
            return;
        replaced = true;
        ASSERT_GT(dialog->PropFilters.Count(), 0);
        // A file dropped while the dialog is up closes the player whose graph it shows.
        QmGuard([&] { Window->WMDropFiles({ clip }); });
        EXPECT_TRUE(WaitForState(psPlaying));
        // The player now has another graph than the one the dialog was opened for, which makes the
        // next check one on a filter of the old graph.
        EXPECT_NE(Window->Player->GetGraph(), dialog->Graph);
        // Reading properties from a listed filter requires that the dialog's list keeps the filter
        // alive after its player has closed.
        TQmFilterProperties properties(dialog->PropFilters.Items(0)->Filter);
        answered = !properties.Properties().empty();
        dialog->BtnOK->click();
    });
    poll.start(20);
    Trigger(Window->acProperties);
    EXPECT_TRUE(replaced) << "the dialog did not open";
    EXPECT_TRUE(answered);
    EXPECT_TRUE(WaitForState(psPlaying));
}

TEST(OptionsLanguage, ALanguageChosenOnOkTranslatesTheNextStart)
{
    // The user's own language folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/qmplayer/languages");
    ASSERT_TRUE(QDir().mkpath(folder));
    // QFile::copy does not overwrite and returns false if the target exists, so the folder must
    // not yet hold this file.
    ASSERT_TRUE(QFile::copy(QmTestEnvironment::ProgramDir() + QStringLiteral("/German.lng"),
        folder + QStringLiteral("/German.lng")));

    // Stands for one start of the program. The inner scope destroys the window before the settings
    // objects are freed, and FormDestroy runs while both still exist.
    auto run = [](const std::function<void(TFMMain&)>& body) {
        CreateSettingsObjects();
        {
            TFMMain window({});
            body(window);
            window.FormDestroy();
        }
        FreeSettingsObjects();
    };
    run([](TFMMain& window) {
        WithOptions(
            &window,
            [](TFMOptions& dialog) {
                const int german
                    = int(dialog.RGLanguages->Items().indexOf(QStringLiteral("German")));
                // indexOf gives -1 for a missing language. Index 0 is refused too, so German has
                // to come after another entry.
                ASSERT_GT(german, 0);
                dialog.RGLanguages->SetItemIndex(german);
                dialog.BtnOK->click();
            },
            [](QAction* action) { action->trigger(); });
        // The setting holds the file's name, not the caption shown in the list.
        EXPECT_EQ(OtherSettingsObj->LangFile, QStringLiteral("German.lng"));
        // Not before the next start.
        EXPECT_EQ(
            window.findChild<QMenu*>(QStringLiteral("miFile"))->title(), QStringLiteral("&File"));
    });
    // The settings objects are created anew here, so the language can only come from what the
    // first run stored.
    run([](TFMMain& window) {
        EXPECT_EQ(
            window.findChild<QMenu*>(QStringLiteral("miFile"))->title(), QStringLiteral("&Datei"));
    });
}

namespace {

// The window whose dialog the X window window says it is (WM_TRANSIENT_FOR); 0 for none.
WId TransientFor(WId window)
{
    // The interface is null when Qt does not run on X11, and the function then answers 0 as for a
    // window without an owner.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t* connection = x11->connection();
    // xcb hands over replies allocated with malloc, so the pointer releases them with free and not
    // with delete.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, static_cast<xcb_window_t>(window),
                XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    // A property that is not set still yields a reply, but one with no value. The length check
    // catches that before four bytes are read as a window id.
    if (!reply || xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t))
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

TEST_F(DialogsWindowTest, BoxesAndDialogsStandAboveTheWindowThatStaysOnTop)
{
    PlayerSettingsObj->AlwaysOnTop = true;
    // Changing the setting alone does not touch the window. This call applies it, and the next
    // line makes sure the flag is really there before dialogs are compared with it.
    Window->ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
    ASSERT_TRUE(Window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // A box of a failed open while the user works in another program, and a dialog made
    // without a parent.
    QApplication::setActiveWindow(nullptr);
    QStringList seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        // The owner can be read only once the native window exists, so earlier ticks are passed
        // over.
        if (!shown || !shown->windowHandle() || !shown->isVisible())
            return;
        QCoreApplication::processEvents();
        seen << shown->metaObject()->className();
        EXPECT_EQ(TransientFor(shown->winId()), Window->winId()) << seen.last().toStdString();
        // The cast relies on both expected windows being QDialog classes. Closing each from the
        // timer is what lets the blocking calls below return.
        static_cast<QDialog*>(shown)->done(QDialog::Rejected);
    });
    poll.start();
    // Returns only after the timer has closed the box, so the two windows come up one after the
    // other.
    QmShowError(QStringLiteral("Failed to render Graph!"));
    Trigger(Window->acAbout);
    poll.stop();
    // Checks the order as well as the number: each window must have been seen exactly once.
    EXPECT_EQ(seen, QStringList({ "QMessageBox", "TFMAbout" }));
}
