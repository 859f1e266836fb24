/*
 * Drives the real main window through its outer entrances, such as drops, hand-overs from a second
 * start, the open dialog, a close request and shutdown, and checks the play-list, error boxes and
 * stored settings that result. The fixture supplies the window for most tests. Those that need
 * another title or a subclass create the settings objects, build the window, call FormDestroy and
 * free the settings, in that order. Message boxes and dialogs run their own event loops inside the
 * call under test, so whatever reads or answers them has to be set up before that call.
 */
#include "app/MainFM.h"
#include "app/QmHandover.h"
#include "controls/QmGuard.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "i18n/QmError.h"
#include "i18n/QmLanguageFiles.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

namespace {

class MainWindowTest : public WindowFixture {
protected:
    // Drops local files on a widget the way the window system delivers a drop.
    static void Drop(QWidget* target, const QStringList& files)
    {
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        DropUrls(target, urls);
    }
    static void DropUrls(QWidget* target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // The enter event goes first, as in a real drag, where the widget takes or refuses the
        // data before a drop. sendEvent delivers at once, so the data and both events may live on
        // the stack.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
};

TEST_F(MainWindowTest, StartsWithTheVersionTitleAndAnEmptyList)
{
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("QmPlayer v0.7.2"));
    // The index counts from 0, and -1 means that no line is current.
    EXPECT_EQ(Window->PlayIndex, -1);
    EXPECT_EQ(Window->GBPlayList->windowTitle(), QStringLiteral(" PlayList (0 files)"));
    EXPECT_EQ(Window->LblTime->text(), QStringLiteral("00:00:00 / 00:00:00"));
    EXPECT_EQ(Window->VolumeBar->Position(), 50);
    EXPECT_FALSE(Window->SystemLanguageName.isEmpty());
}

TEST_F(MainWindowTest, HandedOverFilesReplaceTheListInTurn)
{
    Window->LBPlayList->addItem(QStringLiteral("/old.avi"));
    QmMessageBoxCatcher boxes;
    EXPECT_TRUE(Window->WMCopyData(
        HandoverTag, BuildHandoverBlock({ QStringLiteral("/a.avi"), QStringLiteral("/b.avi") })));
    // The second name replaced the first just as the first replaced /old.avi. One line is left, at
    // index 0, even though its file could not be opened.
    EXPECT_EQ(Lines(), QStringList { QStringLiteral("/b.avi") });
    EXPECT_EQ(Window->PlayIndex, 0);
    // Each file was opened in turn: neither exists, so each was reported.
    EXPECT_EQ(boxes.Texts,
        QStringList({ QStringLiteral("Failed to render Graph!\n\n/a.avi\nThe file does not exist."),
            QStringLiteral("Failed to render Graph!\n\n/b.avi\nThe file does not exist.") }));
    EXPECT_EQ(Window->GBPlayList->windowTitle(), QStringLiteral(" PlayList (1 files)"));
}

TEST_F(MainWindowTest, AMalformedHandOverOpensNothing)
{
    Window->LBPlayList->addItem(QStringLiteral("/old.avi"));
    const QByteArray good = BuildHandoverBlock({ QStringLiteral("/a.avi") });
    // One fault at a time: a foreign tag with a good block, then the right tag with a block that
    // has no terminators. Both have to end in the same error and leave the list alone.
    for (const auto& [tag, block] :
        { std::pair { 0x12345678u, good }, std::pair { HandoverTag, QByteArray("/a.avi") } }) {
        try {
            Window->WMCopyData(tag, block);
            ADD_FAILURE() << "no error";
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message,
                QStringLiteral(
                    "Invalid data structure passed while sending command line parameters!"));
        }
        EXPECT_EQ(Lines(), QStringList { QStringLiteral("/old.avi") });
    }
}

TEST_F(MainWindowTest, DropsOnTheVideoReplaceTheListAndDropsOnTheListAppend)
{
    Window->show();
    const QSize size = Window->size();
    QmMessageBoxCatcher boxes;
    Drop(Window->PnlVideo, { QStringLiteral("/v/2.avi"), QStringLiteral("/v/1.avi") });
    // The lines keep the order of the drop and are not sorted; the first one becomes current.
    EXPECT_EQ(Lines(), QStringList({ "/v/2.avi", "/v/1.avi" }));
    EXPECT_EQ(Window->PlayIndex, 0);
    EXPECT_EQ(Window->size(), size);

    // A drop without files must not clear the list, although a drop here otherwise replaces it.
    Drop(Window->PnlVideo, {});
    EXPECT_EQ(Lines(), QStringList({ "/v/2.avi", "/v/1.avi" }));

    // A list widget gets its drag and drop events through its viewport, so the drop is sent there.
    Drop(Window->LBPlayList->viewport(), { QStringLiteral("/v/3.avi") });
    EXPECT_EQ(Lines(), QStringList({ "/v/2.avi", "/v/1.avi", "/v/3.avi" }));
    EXPECT_EQ(Window->GBPlayList->windowTitle(), QStringLiteral(" PlayList (3 files)"));
}

TEST_F(MainWindowTest, LocalFileUrisEnterAsPathsThroughHandOversAndDrops)
{
    const struct {
        QString Uri;
        QString Line;
    } rows[] = {
        { QStringLiteral("file:///v/Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.mp4"),
            QStringLiteral("/v/Grüße aus Köln.mp4") },
        { QStringLiteral("file://localhost/v/a%20b.avi"), QStringLiteral("/v/a b.avi") },
        { QStringLiteral("file://server/v/c.avi"), QStringLiteral("file://server/v/c.avi") },
    };
    QmMessageBoxCatcher boxes;
    QList<QUrl> urls;
    QStringList lines;
    for (const auto& row : rows) {
        // Drops carry the address as a URL and hand-overs as text, and both have to end in the
        // same line. The one on another host has no local path, so its whole text stays.
        urls << QUrl(row.Uri);
        lines << row.Line;
    }
    DropUrls(Window->LBPlayList->viewport(), urls);
    EXPECT_EQ(Lines(), lines);
    // Hand-overs and drops on the video replace the list, so each check sees the line of its own
    // row only.
    for (const auto& row : rows) {
        Window->WMCopyData(HandoverTag, BuildHandoverBlock({ row.Uri }));
        EXPECT_EQ(Lines(), QStringList { row.Line }) << "handed over " << row.Uri.toStdString();
        DropUrls(Window->PnlVideo, { QUrl(row.Uri) });
        EXPECT_EQ(Lines(), QStringList { row.Line }) << "dropped " << row.Uri.toStdString();
    }
}

TEST(MainWindowTitle, ATranslatedTitleKeepsTheNameLaterStartsLookFor)
{
    const QString folder = UserLanguageFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The enclosing block closes the file, which writes it out, before the window below needs
        // it.
        QFile language(folder + QStringLiteral("/Title.lng"));
        ASSERT_TRUE(language.open(QIODevice::WriteOnly));
        language.write("[TFMMain]\r\nCaption=Abspieler\r\n");
    }
    // The temporary object writes the setting to disk as it is destroyed at the end of this
    // statement, in time for the settings objects created next.
    QSettings(QmTestEnvironment::SettingsFile(), QSettings::IniFormat)
        .setValue("OTHER/LangFile", "Title.lng");
    CreateSettingsObjects();
    {
        TFMMain window({});
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Abspieler"));
        // The name is built from MainTitle and not from the title shown. Were the window to listen
        // under its translated title, a start that looks for the fixed name would miss it.
        auto sent = std::async(std::launch::async,
            [] { return SendHandover(HandoverServerName(TFMMain::MainTitle()), {}); });
        while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        EXPECT_EQ(sent.get(), std::optional<bool>(true));
        // Called while the settings objects still exist. The block then destroys the window too
        // before they are freed.
        window.FormDestroy();
    }
    FreeSettingsObjects();
}

TEST_F(MainWindowTest, ShutdownWithADuplicateLineKeepsTheRestOfTheListAndSaysWhatItLeftOut)
{
    PlayerSettingsObj->RememberPlayList = true;
    // /A.AVI counts as a repeat of /a.avi, because names are compared without regard to case.
    Window->LBPlayList->addItems({ "/a.avi", "/b.avi", "/A.AVI", "/c.avi" });
    Window->PlayIndex = 3;
    Window->VolumeBar->SetPosition(80);
    QmMessageBoxCatcher boxes;
    // As after the Options' OK; the end of the run saves the same list again without a word.
    Window->SaveState(QmShowError);
    Window->FormDestroy();
    EXPECT_EQ(boxes.Texts,
        QStringList { QStringLiteral("The saved play-list holds each file once. These lines name "
                                     "a file it holds already and were left out:\n\n/A.AVI") });

    // The first of equal names stays; the current line keeps pointing at the same file.
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), "/a.avi");
    EXPECT_EQ(stored.value("PLAYLIST/1").toString(), "/b.avi");
    EXPECT_EQ(stored.value("PLAYLIST/2").toString(), "/c.avi");
    EXPECT_FALSE(stored.contains("PLAYLIST/3"));
    // The current line was number 3, /c.avi. Leaving out /A.AVI at 2 moves it up by one, so 2 is
    // stored.
    EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "2");
    EXPECT_EQ(stored.value("OTHER/Volume").toString(), "80");
}

TEST_F(MainWindowTest, WithoutRememberPlayListTheStoredListIsEmpty)
{
    Window->LBPlayList->addItems({ "/a.avi", "/b.avi", "/a.avi" });
    // Nothing of the list is kept, so nothing is said about a repeated line.
    QmMessageBoxCatcher boxes;
    Window->FormDestroy();
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'\n').toStdString();
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains("PLAYLIST/0"));
    // The index goes as well: 0 or more would point to a line that the stored list does not have.
    EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "-1");
}

TEST_F(MainWindowTest, TheOpenDialogListsAllMediaFirstAndIsLargeEnoughToRead)
{
    QStringList filters;
    QSize size;
    // Trigger returns only when the dialog is closed, so the look at it is queued beforehand and
    // runs inside the dialog's own event loop. Rejecting the dialog there is what lets Trigger
    // come back.
    QTimer::singleShot(0, Window, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        size = dialog->size();
        dialog->reject();
    });
    Trigger(Window->acOpenFile);
    ASSERT_EQ(filters.size(), 4);
    // Each pattern has to be followed by a space or the closing bracket, so a longer one that
    // merely begins the same does not count.
    for (const char* extension : { "*.mp4", "*.mkv", "*.webm", "*.m4v", "*.ts", "*.flv", "*.mp3",
             "*.ogg", "*.flac", "*.wav", "*.m4a", "*.avi", "*.vob" })
        EXPECT_TRUE(filters.first().contains(QLatin1String(extension) + u' ')
            || filters.first().contains(QLatin1String(extension) + u')'))
            << extension;
    EXPECT_TRUE(filters[1].startsWith(QStringLiteral("Video Files (")));
    EXPECT_EQ(filters[2], QStringLiteral("DVD Files (*.ifo *.vob *.ratDVD)"));
    EXPECT_EQ(filters[3], QStringLiteral("All Files (*)"));
    EXPECT_GE(size.width(), 800);
    EXPECT_GE(size.height(), 500);
    EXPECT_TRUE(Window->LBPlayList->count() == 0);
}

TEST_F(MainWindowTest, AHandOverUnderAnErrorBoxWaitsUntilTheBoxIsClosed)
{
    const QString broken = QmMediaFixtures::RandomBytes();
    const QString good = QmMediaFixtures::VideoWithAudio();
    if (broken.isEmpty() || good.isEmpty())
        GTEST_SKIP() << "clips cannot be made here";
    // While the broken file's error box is open, a second start hands a file over; once it has
    // its answer, the user closes the box.
    std::future<std::optional<bool>> sent;
    // Stays empty until the second start has its answer, which is also what the wait below looks
    // for.
    std::optional<bool> answer;
    QStringList linesUnderTheBox;
    QStringList boxes;
    QTimer poll;
    poll.setInterval(20);
    // Runs inside the box's event loop. The first tick that finds the box takes its text and
    // starts the sender; later ticks only look whether the answer has come, without blocking,
    // because the window has to answer on this same thread.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!sent.valid()) {
            boxes << box->text();
            // The name and the path are captured by value, so the other thread never touches the
            // window.
            sent = std::async(
                std::launch::async, [name = HandoverServerName(Window->windowTitle()), good] {
                    return SendHandover(name, { good });
                });
        } else if (!answer && sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            answer = sent.get();
            // Taken before the box is closed, so it shows the list as it was when the sender
            // already had its answer.
            linesUnderTheBox = Lines();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    QmGuard([&] { Window->WMDropFiles({ broken }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    poll.stop();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Failed to render Graph!")));
    // The sender gets its yes while the box is still open and need not wait for the user; only the
    // opening of the file is put off.
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_EQ(linesUnderTheBox, QStringList { broken });
    // After the box, the handed-over file replaces the list and plays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lines() == QStringList { good }; }, 5000));
    EXPECT_TRUE(WaitForState(psPlaying));
}

TEST_F(MainWindowTest, ACloseAskedForDuringAFailingOpenClosesTheWindowAfterItsBox)
{
    const QString broken = QmMediaFixtures::RandomBytes();
    // Null when Qt does not run on X11, in which case the test is skipped: the close request below
    // is an X11 message.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (broken.isEmpty() || !x11)
        GTEST_SKIP() << "clip cannot be made here";
    xcb_connection_t* connection = x11->connection();
    const auto atom = [&](const char* name) {
        // xcb hands over replies allocated with malloc, which the caller has to free. A failed
        // request gives no reply and so the atom XCB_ATOM_NONE.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection,
                xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    // The window manager's close request, as a click on the frame's close button sends it,
    // while the file is being opened: Qt holds it until the open is over, when the open's
    // error box is up.
    xcb_client_message_event_t close {};
    close.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 means that the data is read as 32-bit words. The first names the protocol; the
    // others, among them the time, stay zero from the initialisation.
    close.format = 32;
    close.window = static_cast<xcb_window_t>(Window->winId());
    close.type = atom("WM_PROTOCOLS");
    close.data.data32[0] = atom("WM_DELETE_WINDOW");
    bool sent = false;
    QStringList boxes;
    QPointer<QMessageBox> answered;
    QTimer poll;
    // With an interval of 0 the timer fires on every turn of the event loop, so the short time in
    // which the file is being opened is not missed.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!sent && AnyGraphPrerolling()) {
            sent = true;
            // With an empty event mask the X server delivers the event to the client that created
            // the window, which is this process.
            xcb_send_event(connection, 0, close.window, XCB_EVENT_MASK_NO_EVENT,
                reinterpret_cast<const char*>(&close));
            // xcb only queues requests; without the flush the message might not leave before the
            // open is over.
            xcb_flush(connection);
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Keeps the same box from being recorded on each tick. The QPointer turns null when its
        // box is destroyed, so a later box is seen as new even at the same address.
        if (box && box != answered) {
            answered = box;
            boxes << box->text();
            // Answered a moment later, after what waited has come in.
            QTimer::singleShot(300, box, [box] { box->done(QMessageBox::Ok); });
        }
    });
    poll.start();
    QmGuard([&] { Window->WMDropFiles({ broken }); });
    poll.stop();
    // Without this the test could pass with no close request made during the open.
    ASSERT_TRUE(sent);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Failed to render Graph!")));
    // The close is carried out some time after the box is answered, so it is waited for and not
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 5000));
}

TEST_F(MainWindowTest, FoldersOfADiscAndPlayListFilesOpenAsWhatTheyHold)
{
    QTemporaryDir root;
    const QString ifo = root.filePath(QStringLiteral("disc/video_ts/Video_TS.ifo"));
    QDir().mkpath(QFileInfo(ifo).path());
    // Creates the empty file; the temporary object closes it again at the end of the statement.
    QFile(ifo).open(QIODevice::WriteOnly);
    const QString list = root.filePath(QStringLiteral("films.QMP"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each line of a play-list file is an index, "=" and a path. The list's name ends in
        // capitals, so the extension has to be recognised in either case.
        file.write("0=/v/one.avi\r\n1=/v/two.avi\r\n");
    }
    QmMessageBoxCatcher boxes;
    Drop(Window->PnlVideo, { root.filePath(QStringLiteral("disc")) });
    // The disc's folder becomes the path of its volume file, spelled as on disk.
    EXPECT_EQ(Lines(), QStringList { ifo });
    EXPECT_TRUE(Window->WMCopyData(HandoverTag, BuildHandoverBlock({ list })));
    EXPECT_EQ(Lines(), QStringList({ "/v/one.avi", "/v/two.avi" }));
    // Here the inner folder is dropped, and on the list, so the same volume file is appended.
    Drop(Window->LBPlayList->viewport(), { QFileInfo(ifo).path() });
    EXPECT_EQ(Lines(), QStringList({ "/v/one.avi", "/v/two.avi", ifo }));

    // A play-list file that cannot be read changes nothing.
    const QString unreadable = root.filePath(QStringLiteral("pipe.qmp"));
    // A named pipe exists and has the right extension, yet is no regular file. Taking away read
    // permission would not do, since root can read such a file all the same.
    ASSERT_EQ(mkfifo(QFile::encodeName(unreadable).constData(), 0600), 0);
    // The opens above may have left texts of their own, and only the box for the pipe is to be
    // counted.
    boxes.Texts.clear();
    Drop(Window->PnlVideo, { unreadable });
    EXPECT_EQ(Lines(), QStringList({ "/v/one.avi", "/v/two.avi", ifo }));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(
        boxes.Texts[0].startsWith(QStringLiteral("Cannot open file \"%1\".").arg(unreadable)));
}

// Counts the video panel's pointer events as the window's filter sees them.
class CountingWindow : public TFMMain {
public:
    using TFMMain::TFMMain;
    int Moves = 0;
    int Releases = 0;

protected:
    // Counts first and then passes the event on, so the window handles it as usual. Were the
    // panel's events to reach this filter by two ways, for instance through the application as
    // well, one event would count twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == PnlVideo && event->type() == QEvent::MouseMove)
            ++Moves;
        if (watched == PnlVideo && event->type() == QEvent::MouseButtonRelease)
            ++Releases;
        return TFMMain::eventFilter(watched, event);
    }
};

TEST(VideoPanel, EachPointerEventIsHandledOnce)
{
    CreateSettingsObjects();
    {
        CountingWindow window(QStringList {});
        window.show();
        // The panel's place on the screen, used for the global position below, is settled only
        // once the window is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPointF centre = window.PnlVideo->rect().center();
        const QPointF global = window.PnlVideo->mapToGlobal(centre);
        // Sent straight to the panel and not through the window system, so one event goes in and
        // exactly one may be counted.
        QMouseEvent move(
            QEvent::MouseMove, centre, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.PnlVideo, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.PnlVideo, &release);
        EXPECT_EQ(window.Moves, 1);
        EXPECT_EQ(window.Releases, 1);
        window.FormDestroy();
    }
    FreeSettingsObjects();
}

} // namespace
