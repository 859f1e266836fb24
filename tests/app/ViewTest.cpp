// The window's size around the video, the bars, full screen and snapshots, with real clips.
#include "app/MainFM.h"
#include "app/QmHandover.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "engine/QmBaseMedia.h"
#include "settings/FilterSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <xcb/xcb.h>

namespace {

// The size is part of the file name, so clips of different sizes do not share a file. The testsrc
// pattern has many colours, which PanelColours relies on to tell the video from a plain panel.
QString VideoClip(int width, int height)
{
    // Lossless 4:4:4 frames, so odd sizes can be made too.
    return QmMediaFixtures::Clip(QStringLiteral("ffv1-%1x%2.mkv").arg(width).arg(height),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=%1x%2:rate=5:duration=4").arg(width).arg(height),
            QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv444p"), QStringLiteral("-f"), QStringLiteral("matroska") });
}

// One plain colour makes the expected pixel the same wherever the picture is sampled, so the
// snapshot tests need no knowledge of scaling.
QString RedClip()
{
    return QmMediaFixtures::Clip(QStringLiteral("red-320x240.mkv"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=red:size=320x240:rate=5:duration=4"), QStringLiteral("-c:v"),
            QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p"),
            QStringLiteral("-f"), QStringLiteral("matroska") });
}

// Whether X window inner lies inside outer, as the X server has them.
bool InsideOf(WId inner, WId outer)
{
    // The interface is null when Qt does not run on X11; the answer is then false, as there is no
    // window tree to ask.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    // Climbs from inner through its parents. For the video panel the way leads over any windows in
    // between up to the main window. A window counts as inside itself, because the comparison
    // comes before the first step up.
    for (auto window = static_cast<xcb_window_t>(inner); window != XCB_NONE;) {
        if (window == outer)
            return true;
        // xcb allocates its replies with malloc and leaves them to the caller, hence free as the
        // deleter. The reply is null when the request fails, for instance for a window that is
        // gone.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
            &std::free);
        // A parent that is the root means the top was reached without meeting outer: inner then
        // sits in some other top-level window, or is one itself.
        if (!tree || tree->parent == tree->root)
            return false;
        window = tree->parent;
    }
    return false;
}

class ViewTest : public WindowFixture {
protected:
    // The colours on the screen where the video panel is.
    int PanelColours() const
    {
        const QPoint at = Window->PnlVideo->mapToGlobal(QPoint(0, 0));
        // Window 0 grabs from the screen itself, so whatever lies over the panel is counted too,
        // including a native window that Qt did not paint.
        const QImage shot = Window->screen()
                                ->grabWindow(0, at.x(), at.y(), Window->PnlVideo->width(),
                                    Window->PnlVideo->height())
                                .toImage();
        std::set<QRgb> colours;
        // Every fourth pixel in both directions is enough for counting. The mask keeps the upper
        // four bits of each channel and drops alpha, so near shades fall together: 0xFF1234 and
        // 0xF81F3A both become 0xF01030.
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4)
                colours.insert(shot.pixel(x, y) & 0xF0F0F0);
        }
        return static_cast<int>(colours.size());
    }
    bool Centred() const
    {
        // The frame with its title bar is compared, not the client area. One pixel of difference
        // is allowed, since an odd remainder cannot be split evenly.
        const QRect screen = Window->screen()->geometry();
        const QRect frame = Window->frameGeometry();
        return std::abs(frame.center().x() - screen.center().x()) <= 1
            && std::abs(frame.center().y() - screen.center().y()) <= 1;
    }
};

TEST_F(ViewTest, AutoZoomFitsTheWindowToTheVideo)
{
    struct Case {
        int Width, Height, Zoom;
        QSize Panel; // empty: the window stays at its minimum size
    };
    // The panel is the zoomed video plus 5 pixels each way. 640x480 at 100 gives 645x485. 325x245
    // at 150 is 487.5x367.5, rounded up to 488x368, and gives 493x373. 320x240 at 50 would be
    // 160x120, too small for the window's minimum.
    const Case cases[] = {
        { 640, 480, 100, QSize(645, 485) },
        { 320, 240, 50, QSize() },
        { 325, 245, 150, QSize(493, 373) },
    };
    for (const Case& c : cases) {
        // The zoom has to be set before the clip opens, because opening is what fits the window.
        PlayBackSettingsObj->AutoZoom = c.Zoom;
        Open({ VideoClip(c.Width, c.Height) });
        // A default QSize is -1 by -1 and so not valid, which selects the check against the
        // minimum size.
        if (c.Panel.isValid())
            EXPECT_TRUE(QTest::qWaitFor([&] { return Window->PnlVideo->size() == c.Panel; }, 3000))
                << c.Width << " " << c.Zoom << ": " << Window->PnlVideo->width() << "x"
                << Window->PnlVideo->height();
        else
            EXPECT_EQ(Window->size(), Window->minimumSize()) << c.Width << " " << c.Zoom;
        EXPECT_TRUE(Centred()) << c.Width;
    }
}

TEST_F(ViewTest, AnAudioItemShowsTheLogoInTheVideoPanel)
{
    // A file without video has no size to fit, so the window is expected at its minimum and the
    // logo fills the panel.
    Open({ QmMediaFixtures::AudioTone() });
    EXPECT_TRUE(Window->PnlVideo->isVisible());
    EXPECT_TRUE(Window->ImgLogo->isVisible());
    EXPECT_EQ(Window->ImgLogo->size(), Window->PnlVideo->size());
    EXPECT_EQ(Window->size(), Window->minimumSize());
}

TEST_F(ViewTest, ShowingThePlayListGrowsTheWindowByTheListAlone)
{
    Open({ VideoClip(640, 480) });
    // Waits for the window to settle at the clip's size. A height taken earlier could still belong
    // to the old size and would spoil the difference measured below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PnlVideo->size() == QSize(645, 485); }, 3000));
    const int height = Window->height();
    Trigger(Window->acShowPlayList);
    ASSERT_TRUE(Window->GBPlayList->isVisible());
    // The video keeps its size, and the window grows by the list with its splitter line.
    const auto bottom
        = [&](const QWidget* w) { return w->mapTo(Window, QPoint(0, w->height())).y(); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Both lower edges are mapped to the window's coordinates, so their distance holds the
            // list and whatever lies between it and the panel. The window must have grown by
            // exactly that.
            return Window->PnlVideo->size() == QSize(645, 485)
                && Window->height() - height
                == bottom(Window->GBPlayList) - bottom(Window->PnlVideo);
        },
        3000))
        << Window->height() << " " << height << " " << Window->PnlVideo->height();
    // Bounds the extra beside the list: with a list 150 pixels high, the window may grow by 159 at
    // most.
    EXPECT_LT(Window->height() - height, Window->GBPlayList->height() + 10);
}

TEST_F(ViewTest, HidingTheStatusLineShrinksTheWindowAndCentresIt)
{
    Open({ VideoClip(640, 480) });
    const int height = Window->height();
    // Taken while the status line still shows, since this is the amount the window has to lose.
    const int status = Window->PnlStatus->height();
    Trigger(Window->acShowStatusPanel);
    EXPECT_FALSE(Window->acShowStatusPanel->isChecked());
    EXPECT_FALSE(Window->PnlStatus->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->height() == height - status; }, 3000))
        << Window->height() << " " << height << " " << status;
    EXPECT_TRUE(Centred());
}

TEST_F(ViewTest, FullScreenCoversTheScreenHidesPointerAndBarsAndEscLeaves)
{
    Open({ VideoClip(640, 480) });
    const QSize zoomed = Window->size();
    Trigger(Window->acFullScreen);
    const QRect screen = Window->screen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->geometry() == screen; }, 3000));
    EXPECT_FALSE(Window->menuBar()->isVisible());
    EXPECT_FALSE(Window->acShowPlayList->isEnabled());
    // Brings the enabled states up to date now instead of waiting for the window to do it in its
    // own time.
    Window->UpdateActions();
    EXPECT_FALSE(Window->acClose->isEnabled());

    // Resting in the upper part: at the next ticks the pointer and the bars go.
    QCursor::setPos(screen.center());
    // The bars and the pointer are handled by a timer, so both are polled for longer than one tick
    // should take.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->PnlBars->isVisible(); }, 4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Player->IsCursorHidden(); }, 4000));
    // In the bottom strip the bars come back.
    QCursor::setPos(screen.center().x(), screen.bottom() - 3);
    // QRect::bottom() is the last row inside the screen: at a height of 1080 it is 1079, and the
    // pointer rests at 1076.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->PnlBars->isVisible(); }, 4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->Player->IsCursorHidden(); }, 4000));

    QTest::keyClick(Window->PnlVideo, Qt::Key_Escape);
    EXPECT_FALSE(Window->acFullScreen->isChecked());
    EXPECT_TRUE(Window->menuBar()->isVisible());
    // The window manager applies the size later, so the return to the size before full screen is
    // polled too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->size() == zoomed; }, 3000));
    // Esc in windowed mode does nothing.
    QTest::keyClick(Window->PnlVideo, Qt::Key_Escape);
    EXPECT_FALSE(Window->acFullScreen->isChecked());
}

TEST_F(ViewTest, APausedPictureTakesTheSizeOfFullScreenAndBack)
{
    // A white frame around black: a picture left at its old size shows as a smaller frame in
    // the middle, or loses its edges when the window shrank.
    Open({ QmMediaFixtures::Clip(QStringLiteral("framed-320x240.mkv"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=white:size=320x240:rate=5:duration=4"), QStringLiteral("-vf"),
            QStringLiteral("drawbox=x=8:y=8:w=304:h=224:color=black:t=fill"),
            QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv444p"), QStringLiteral("-f"), QStringLiteral("matroska") }) });
    // Playback must have moved on before the pause, so that there is a picture to hold and a
    // position to compare at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->Player->GetPosition() >= 1; }, 10000));
    Trigger(Window->acPause);
    ASSERT_TRUE(WaitForState(psPaused));
    const qint64 position = Window->Player->GetPosition();
    // Finds the white frame on the screen and compares it with the rectangle the player reports.
    // It is used as a predicate for qWaitFor, so it measures afresh at each poll.
    const auto pictureFitsItsRect = [&] {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        // The four values start at 0; if the player leaves them so, the width test below fails
        // instead of matching an empty picture.
        Window->Player->GetVideoRect(left, top, width, height);
        const QImage shot = Window->screen()->grabWindow(Window->PnlVideo->winId()).toImage();
        QRect bounds;
        for (int y = 0; y < shot.height(); y += 2) {
            // Every second pixel is sampled and stands for a 2x2 block, so the bounds may be off
            // by a pixel; the tolerances below take that up. If nothing bright is found, bounds
            // stays null and contains() returns false.
            for (int x = 0; x < shot.width(); x += 2) {
                if (qGray(shot.pixel(x, y)) >= 128)
                    bounds |= QRect(x, y, 2, 2);
            }
        }
        // The scaler keeps the picture's aspect, with bars of its own where the window's
        // differs a little: the picture fills one side of the rectangle, centred in it.
        const QRect video(left, top, width, height);
        const QPoint offset = bounds.center() - video.center();
        // A picture left at 320x240 in a rectangle of 640x480 is centred and inside, but 320 is
        // less than 636 and 240 less than 476, so it fails. One side within 4 pixels is enough
        // because of the scaler's bars.
        return width > 0 && video.adjusted(-2, -2, 2, 2).contains(bounds)
            && std::abs(offset.x()) <= 3 && std::abs(offset.y()) <= 3
            && (bounds.width() >= width - 4 || bounds.height() >= height - 4);
    };
    EXPECT_TRUE(QTest::qWaitFor(pictureFitsItsRect, 5000));
    const QSize windowed = Window->size();

    Trigger(Window->acFullScreen);
    const QRect screen = Window->screen()->geometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->geometry() == screen; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(pictureFitsItsRect, 5000)) << "full screen";
    QTest::keyClick(Window->PnlVideo, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->size() == windowed; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(pictureFitsItsRect, 5000)) << "windowed again";
    // The new picture sizes must come from the held frame: neither resuming nor seeking is allowed
    // as a way to redraw it.
    EXPECT_EQ(Window->Player->GetState(), psPaused);
    EXPECT_EQ(Window->Player->GetPosition(), position);
}

TEST_F(ViewTest, InFullScreenTheDockedPlayListShowsAndHidesWithTheBars)
{
    Open({ VideoClip(640, 480) });
    Trigger(Window->acShowPlayList);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->GBPlayList->isVisible(); }, 3000));
    Trigger(Window->acFullScreen);
    const QRect screen = Window->screen()->geometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->geometry() == screen; }, 3000));
    // Both heights are taken in full screen before the pointer moves to the middle and the bars
    // go, as they give the place to point at later.
    const int listHeight = Window->GBPlayList->height();
    const int barsHeight = Window->PnlBars->height();

    QCursor::setPos(screen.center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !Window->PnlBars->isVisible() && !Window->GBPlayList->isVisible(); }, 4000));
    // Over where the list shows, above the other bars: both come back and stay for the user.
    const QPoint overTheList(screen.center().x(), screen.bottom() - barsHeight - listHeight / 2);
    // With the screen's bottom at 1079, bars of 60 and a list of 150, the pointer goes to 1079 -
    // 60 - 75 = 944, the middle of the list's place.
    QCursor::setPos(overTheList);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->PnlBars->isVisible() && Window->GBPlayList->isVisible(); }, 4000));
    // geometry() is relative to the parent, so the global point is mapped there first. This proves
    // that the list came back under the pointer and not somewhere else.
    EXPECT_TRUE(Window->GBPlayList->geometry().contains(
        Window->GBPlayList->parentWidget()->mapFromGlobal(overTheList)));
    // Waits for one more tick with the pointer at rest over the list, because a tick is when the
    // bars could be hidden again.
    QSignalSpy tick(Window->BarTimer, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(3000));
    EXPECT_TRUE(Window->GBPlayList->isVisible());
}

TEST_F(ViewTest, AHandOverInFullScreenKeepsFullScreenOrLeavesItCleanly)
{
    // The second clip is prepared before full screen starts, so that making it does not fall
    // between the steps under test.
    const QString second = VideoClip(320, 240);
    Open({ VideoClip(640, 480) });
    Trigger(Window->acFullScreen);
    const QRect screen = Window->screen()->geometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->geometry() == screen; }, 3000));

    // Has to be in place before the hand-overs, since a message box would otherwise wait for a
    // user. It covers both of them, so the single text expected below also shows that the good
    // clip raised none.
    QmMessageBoxCatcher boxes;
    EXPECT_TRUE(Window->WMCopyData(HandoverTag, BuildHandoverBlock({ second })));
    // The window asked for no other size on the way.
    EXPECT_EQ(Window->geometry(), screen);
    EXPECT_TRUE(WaitForState(psPlaying));
    EXPECT_TRUE(Window->acFullScreen->isChecked());
    EXPECT_FALSE(Window->menuBar()->isVisible());
    EXPECT_EQ(Window->geometry(), screen);

    // Nothing to show: full screen ends, the window as after Esc.
    EXPECT_TRUE(Window->WMCopyData(
        HandoverTag, BuildHandoverBlock({ QStringLiteral("/nonexistent/clip.mp4") })));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Failed to render Graph!")));
    EXPECT_FALSE(Window->acFullScreen->isChecked());
    EXPECT_TRUE(Window->menuBar()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->geometry() != screen; }, 3000));
}

TEST_F(ViewTest, ASnapshotHoldsWhatThePanelShows)
{
    Open({ RedClip() });
    Trigger(Window->acPause);
    QTest::qWait(300); // let the paused frame reach the screen
    // Snapshots are expected beside the program. Old ones are removed by pattern so that the count
    // below concerns this test's files alone.
    const QDir folder(QCoreApplication::applicationDirPath());
    const QStringList pattern { QStringLiteral("Screen_*.bmp") };
    const auto removeSnapshots = [&] {
        for (const QString& old : folder.entryList(pattern))
            QFile::remove(folder.filePath(old));
    };

    // Two snapshots within one second; a pass that straddles a second starts again clean.
    QDateTime before;
    QDateTime after;
    do {
        removeSnapshots();
        before = QDateTime::currentDateTime();
        Trigger(Window->acTakeSnapshot);
        Trigger(Window->acTakeSnapshot);
        after = QDateTime::currentDateTime();
    } while (before.toSecsSinceEpoch() != after.toSecsSinceEpoch());
    const QStringList files = folder.entryList(pattern);
    ASSERT_EQ(files.size(), 1) << "two snapshots in one second replace each other";
    const QString file = folder.filePath(files.first());
    // Both snapshots fell into the same second as before, so the name built from that time is the
    // right one for the file that is left.
    EXPECT_EQ(file, SnapshotFileName(before));
    EXPECT_EQ(Window->OSD->Text(), files.first());

    // A Windows bitmap of 32 bits per pixel, uncompressed, bottom-up.
    QFile bitmap(file);
    ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly));
    // 54 bytes are the file header of 14 and the info header of 40. The numbers below are byte
    // offsets into them, stored little-endian.
    const QByteArray header = bitmap.read(54);
    bitmap.close();
    ASSERT_EQ(header.size(), 54);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(header.constData() + at); };
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(header.constData() + at); };
    EXPECT_EQ(header.left(2), QByteArray("BM"));
    // Offset 2 holds the size of the whole file, which must match the file on disk.
    EXPECT_EQ(i32(2), QFileInfo(file).size());
    EXPECT_EQ(i32(14), 40);
    EXPECT_EQ(i32(18), Window->PnlVideo->width());
    // The height at offset 22 is signed: a positive value means the rows run from the bottom up,
    // while a negative one would mean top-down.
    EXPECT_EQ(i32(22), Window->PnlVideo->height());
    EXPECT_EQ(u16(28), 32);
    EXPECT_EQ(i32(30), 0);

    QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), Window->PnlVideo->size());
    const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    // The red goes through YUV and back, so it need not come out as exactly 255, 0, 0; the limits
    // leave room for that.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);
    removeSnapshots();
}

TEST_F(ViewTest, ASnapshotAndOtherPicturesOpenAsStillPictures)
{
    Open({ RedClip() });
    Trigger(Window->acPause);
    QTest::qWait(300); // let the paused frame reach the screen
    const QDir folder(QCoreApplication::applicationDirPath());
    const QStringList pattern { QStringLiteral("Screen_*.bmp") };
    for (const QString& old : folder.entryList(pattern))
        QFile::remove(folder.filePath(old));
    Trigger(Window->acTakeSnapshot);
    const QStringList snapshots = folder.entryList(pattern);
    ASSERT_EQ(snapshots.size(), 1);
    const QString snapshot = folder.filePath(snapshots.first());
    // The guard removes the file on every way out of the test, including an ASSERT that returns
    // early. It must live until the rows are done, as the first row opens this snapshot.
    const auto removeSnapshot = qScopeGuard([&] { QFile::remove(snapshot); });
    Trigger(Window->acClose);

    // Pictures of other colours and formats, of a size larger than one block the source reads.
    QTemporaryDir pictures;
    // Gives an empty name when the image cannot be saved, for example without a plugin for the
    // format; the ASSERT in the loop then stops the test with that row's trace.
    const auto picture = [&](const char* format, Qt::GlobalColor colour) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = pictures.filePath(QStringLiteral("picture.") + format);
        return image.save(file, format) ? file : QString();
    };
    const struct {
        QString File;
        QColor Colour;
    } rows[] = {
        { snapshot, Qt::red },
        { picture("png", Qt::blue), Qt::blue },
        { picture("jpg", Qt::green), Qt::green },
        { QmMediaFixtures::Clip(QStringLiteral("yellow-400x300.tiff"),
              { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=yellow:size=400x300"), QStringLiteral("-frames:v"),
                  QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2") }),
            Qt::yellow },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.File.toStdString());
        ASSERT_FALSE(row.File.isEmpty());
        QmMessageBoxCatcher boxes;
        QmGuard([&] { Window->WMDropFiles({ row.File }); });
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'\n').toStdString();
        ASSERT_TRUE(WaitForState(psPlaying));
        // Reads the middle of the panel, which the picture covers even where its shape leaves bars
        // at the sides.
        const auto centre = [&] {
            const QImage shot
                = Window->PnlVideo->screen()->grabWindow(Window->PnlVideo->winId()).toImage();
            return shot.pixelColor(shot.width() / 2, shot.height() / 2);
        };
        const auto showsIt = [&] {
            const QColor shown = centre();
            // Up to 39 of difference per channel passes, which leaves room for JPEG and colour
            // conversion but still tells the rows' colours apart, as those differ by 255 in at
            // least one channel.
            return std::abs(shown.red() - row.Colour.red()) < 40
                && std::abs(shown.green() - row.Colour.green()) < 40
                && std::abs(shown.blue() - row.Colour.blue()) < 40;
        };
        EXPECT_TRUE(QTest::qWaitFor(showsIt, 5000)) << centre().name().toStdString();
        // It stays: a picture does not end after its one frame.
        QTest::qWait(1000);
        EXPECT_TRUE(showsIt()) << centre().name().toStdString();
        EXPECT_EQ(Window->Player->GetState(), psPlaying);
        EXPECT_EQ(Window->LblStatus->text(), QStringLiteral("Playing"));
        EXPECT_FALSE(Window->ImgLogo->isVisible());
        // Closes the picture so that the next row starts from an empty panel and cannot be judged
        // by what was left there.
        Trigger(Window->acClose);
    }
}

TEST(SnapshotFolder, AFolderThatCannotBeWrittenGivesThePicturesFolder)
{
    QTemporaryDir home;
    const QString pictures = home.filePath(QStringLiteral("Bilder"));
    // Qt takes the user's pictures folder from this file under XDG_CONFIG_HOME, so writing it
    // steers the fallback into the temporary folder.
    QFile dirs(
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + pictures.toLocal8Bit() + "\"\n");
    // Closing writes the buffered text out; it has to be on disk before SnapshotFolder looks for
    // the pictures folder.
    dirs.close();

    EXPECT_EQ(SnapshotFolder(home.path()), home.path());
    const QString missing = home.filePath(QStringLiteral("no/such/program"));
    EXPECT_EQ(SnapshotFolder(missing), pictures);
    // The test itself never makes this folder, so its existence shows that SnapshotFolder created
    // it.
    EXPECT_TRUE(QFileInfo(pictures).isDir());
    // The entry would otherwise go on pointing later tests at a temporary folder that is deleted
    // with home.
    dirs.remove();
}

TEST(PlayListRoundTrip, TheListAndItsCurrentItemSurviveARestart)
{
    // Each call stands for one run of the program: the settings are loaded anew, and the window
    // ends before they are freed. An ASSERT in the body leaves just the body, so FormDestroy and
    // the clean-up still follow.
    const auto run = [](const std::function<void(TFMMain&)>& body) {
        CreateSettingsObjects();
        {
            TFMMain window({});
            body(window);
            window.FormDestroy();
        }
        FreeSettingsObjects();
    };
    run([](TFMMain& window) {
        // Set in the first run alone, so the second run must find this option in the stored
        // settings as well as the list.
        PlayerSettingsObj->RememberPlayList = true;
        window.PlayListFilesDropped({ "/v/one.avi", "/v/two.avi", "/v/three.avi" });
        window.PlayIndex = 1;
    });
    run([](TFMMain& window) {
        // An ASSERT, because item(2) is null on a shorter list and the next line would use it.
        ASSERT_EQ(window.LBPlayList->count(), 3);
        EXPECT_EQ(window.LBPlayList->item(2)->text(), QStringLiteral("/v/three.avi"));
        EXPECT_EQ(window.PlayIndex, 1);
    });
}

TEST_F(ViewTest, AlwaysOnTopSwitchedWhileAVideoPlaysKeepsTheVideoInTheWindow)
{
    const QString clip = VideoClip(320, 240);
    // The default, overlay and windowless renderers.
    for (int mode : { 0, 1, 2 }) {
        // Set before Open, so that the player for the clip is built with this renderer.
        FilterSettingsObj->VMRType = static_cast<quint8>(mode);
        Open({ clip });
        ASSERT_FALSE(Window->ImgLogo->isVisible()) << mode;
        ASSERT_TRUE(InsideOf(Window->PnlVideo->winId(), Window->winId())) << mode;
        for (bool onTop : { true, false }) {
            // Setting the field changes nothing on the window yet; ApplyAutoZoom below brings the
            // flag into effect.
            PlayerSettingsObj->AlwaysOnTop = onTop;
            // As the Options dialog's OK applies it.
            Window->ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
            QTest::qWait(300);
            EXPECT_EQ(Window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            // Changing window flags in Qt can hide the window and give it a new native one. The
            // checks therefore ask for visibility and read both winId values again, to see that
            // the panel moved along.
            EXPECT_TRUE(Window->isVisible());
            EXPECT_TRUE(InsideOf(Window->PnlVideo->winId(), Window->winId())) << mode << onTop;
            // The picture (a test pattern of many colours) shows in the panel, not the logo.
            EXPECT_TRUE(QTest::qWaitFor([&] { return PanelColours() > 6; }, 3000))
                << mode << " " << onTop << ": " << PanelColours();
            EXPECT_EQ(Window->Player->GetState(), psPlaying);
        }
        // Ends the player so that the next round starts with a new one for the next mode.
        Window->ClosePlayer(true);
    }
}

} // namespace
