// The play-list panel as a user drives it: commands by name, keys and clicks on the list.
#include "app/MainFM.h"
#include "i18n/QmError.h"
#include "settings/PlayListSettings.h"
#include "settings/Settings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The lines are put straight into the list widget and the current index is set by hand, so most
// paths need not exist and nothing has to play. The tests then check that the index stays with its
// line while commands rearrange the list.
class PlayListPanelTest : public WindowFixture {
protected:
    // Lines are appended, so a test that fills the list a second time clears it first. This way in
    // also goes past the sorting that PlayListFilesDropped applies.
    void Fill(const QStringList& lines, int current)
    {
        Window->LBPlayList->addItems(lines);
        Window->PlayIndex = current;
    }

    // PlayIndex must name an existing row: for -1 or an empty list item() returns null, which is
    // dereferenced here.
    QString Current() const { return Window->LBPlayList->item(Window->PlayIndex)->text(); }

    // The selected row is what the commands act on; it is separate from PlayIndex, the line that
    // carries the mark.
    void Select(int row) { Window->LBPlayList->setCurrentRow(row); }
};

TEST_F(PlayListPanelTest, TheRedMarkFollowsItsItemWhenLinesMove)
{
    Fill({ "/a", "/b", "/c", "/d" }, 2);
    Select(2);
    Trigger("acPLItemUp");
    // The selection has to travel with the line, or this second step would move a different one.
    // Here /c goes from row 2 to 1 to 0, and the mark goes with it.
    Trigger("acPLItemUp");
    EXPECT_EQ(Lines(), QStringList({ "/c", "/a", "/b", "/d" }));
    EXPECT_EQ(Window->PlayIndex, 0);
    EXPECT_EQ(Window->LBPlayList->currentRow(), 0);

    // Moving a neighbour past the current line moves the mark the other way.
    Select(1);
    Trigger("acPLItemUp");
    EXPECT_EQ(Current(), QStringLiteral("/c"));
    // Moving /d up and down again happens wholly below the mark at row 1, so the index must stay
    // as it is.
    Select(3);
    Trigger("acPLItemUp");
    Trigger("acPLItemDown");
    EXPECT_EQ(Current(), QStringLiteral("/c"));

    Window->UpdateActions();
    Select(0);
    // The enabled state is worked out in UpdateActions, so it is called after each change of
    // selection and before the check.
    Window->UpdateActions();
    EXPECT_FALSE(Window->acPLItemUp->isEnabled());
    Select(3);
    Window->UpdateActions();
    EXPECT_FALSE(Window->acPLItemDown->isEnabled());
}

TEST_F(PlayListPanelTest, TheRedMarkFollowsThePlayingItemThroughDeleteAndSort)
{
    Fill({ "/c", "/b", "/a", "/d" }, 2);
    Select(0);
    QTest::keyClick(Window->LBPlayList, Qt::Key_Delete);
    EXPECT_EQ(Lines(), QStringList({ "/b", "/a", "/d" }));
    // A line above the mark has gone, so the index drops from 2 to 1 to stay on /a. The next
    // deletion is below the mark and must leave the index alone.
    EXPECT_EQ(Current(), QStringLiteral("/a"));
    EXPECT_EQ(Window->GBPlayList->windowTitle(), QStringLiteral(" PlayList (3 files)"));
    Select(2);
    QTest::keyClick(Window->LBPlayList, Qt::Key_Delete);
    EXPECT_EQ(Current(), QStringLiteral("/a"));

    Window->LBPlayList->addItems({ "/0", "/e" });
    // The list is now /b, /a, /0, /e with /e current. Sorting leaves /e at row 3, and adding /c
    // before it then pushes the mark to row 4.
    Window->PlayIndex = 3;
    Trigger("acSortList");
    EXPECT_TRUE(Window->acSortList->isChecked());
    EXPECT_EQ(Lines(), QStringList({ "/0", "/a", "/b", "/e" }));
    EXPECT_EQ(Current(), QStringLiteral("/e"));
    // Sorted mode keeps later additions in order, and the mark on its line.
    Window->PlayListFilesDropped({ "/c" });
    EXPECT_EQ(Lines(), QStringList({ "/0", "/a", "/b", "/c", "/e" }));
    EXPECT_EQ(Current(), QStringLiteral("/e"));
    // Turning it off keeps the present order.
    Trigger("acSortList");
    Window->PlayListFilesDropped({ "/1" });
    EXPECT_EQ(Lines(), QStringList({ "/0", "/a", "/b", "/c", "/e", "/1" }));

    Trigger("acClearPlayList");
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(Window->PlayIndex, 0);
}

TEST_F(PlayListPanelTest, DeletingThePlayingLineLetsTheNextLinePlayNext)
{
    Fill({ "/a", "/b", "/c" }, 1);
    Select(1);
    QTest::keyClick(Window->LBPlayList, Qt::Key_Delete);
    EXPECT_EQ(Lines(), QStringList({ "/a", "/c" }));
    // The index steps back to the line before the deleted one, so going on by one reaches /c,
    // which followed it. Deleting row 0 gives -1 by the same rule, and the next line is then row
    // 0.
    EXPECT_EQ(Window->PlayIndex, 0);
    Select(0);
    QTest::keyClick(Window->LBPlayList, Qt::Key_Delete);
    EXPECT_EQ(Window->PlayIndex, -1);
}

TEST_F(PlayListPanelTest, SortingIgnoresCase)
{
    Window->PlayListFilesDropped({ "/v/b.avi", "/v/C.avi", "/v/a.avi" });
    Trigger("acSortList");
    // A comparison by character code would put C.avi first, as capitals sort before small letters.
    // B2.avi later lands after b.avi because the dot sorts before the digit 2.
    EXPECT_EQ(Lines(), QStringList({ "/v/a.avi", "/v/b.avi", "/v/C.avi" }));
    Window->PlayListFilesDropped({ "/v/B2.avi" });
    EXPECT_EQ(Lines(), QStringList({ "/v/a.avi", "/v/b.avi", "/v/B2.avi", "/v/C.avi" }));
}

TEST_F(PlayListPanelTest, DoubleClickBelowTheLastLineOnlyStops)
{
    Trigger("acShowPlayList");
    Fill({ "/a", "/b" }, 1);
    Select(0);
    // Three pixels above the lower edge of the view is below both short rows. The assertion after
    // it makes sure of that, so the double click cannot hit a line.
    const QPoint below(10, Window->LBPlayList->viewport()->height() - 3);
    ASSERT_FALSE(Window->LBPlayList->indexAt(below).isValid());
    QTest::mouseDClick(Window->LBPlayList->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(Window->PlayIndex, -1);
    EXPECT_FALSE(Window->Player);
}

TEST_F(PlayListPanelTest, SavingKeepsTheFirstOfEqualNamesAndLoadingReplacesTheList)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list.qmp"));
    // Names are compared without regard to case, so /A.AVI counts as a repeat of /a.avi, while the
    // second /b.avi is an exact one.
    Fill({ "/a.avi", "/b.avi", "/A.AVI", "/c.avi", "/b.avi" }, 0);
    {
        QmMessageBoxCatcher boxes;
        Window->SavePlayListFile(file);
        // Each time a file is saved: each file is a list of its own.
        Window->SavePlayListFile(file);
        const QString told = QStringLiteral("The saved play-list holds each file once. These "
                                            "lines name a file it holds already and were left "
                                            "out:\n\n/A.AVI\n/b.avi");
        EXPECT_EQ(boxes.Texts, QStringList({ told, told }));
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The keys are numbered over the lines that are written, so leaving out two of the five makes
    // no gap: /c.avi gets 2, not 3. Each line ends in CR LF.
    EXPECT_EQ(saved.readAll(), QByteArray("0=/a.avi\r\n1=/b.avi\r\n2=/c.avi\r\n"));
    saved.close();
    // Saving touches only the file, not the panel.
    EXPECT_EQ(Lines(), QStringList({ "/a.avi", "/b.avi", "/A.AVI", "/c.avi", "/b.avi" }));

    Window->LBPlayList->clear();
    Fill({ "/x.avi", "/y.avi" }, 1);
    Window->SavePlayListFile(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Saving replaces the whole file; an entry 2 left from the longer list would show here.
    EXPECT_EQ(saved.readAll(), QByteArray("0=/x.avi\r\n1=/y.avi\r\n"));

    Window->LBPlayList->clear();
    Fill({ "/old.avi" }, 0);
    Window->LoadPlayListFile(file);
    EXPECT_EQ(Lines(), QStringList({ "/x.avi", "/y.avi" }));
    // A written file holds no current index: the first line is current.
    EXPECT_EQ(Window->PlayIndex, 0);

    // A file that cannot be read leaves the panel as it was.
    EXPECT_THROW(
        Window->LoadPlayListFile(folder.filePath(QStringLiteral("missing.qmp"))), EQmError);
    EXPECT_EQ(Lines(), QStringList({ "/x.avi", "/y.avi" }));
}

TEST_F(PlayListPanelTest, ThePlayListDocksAboveTheBarsAndFloats)
{
    Trigger("acShowPlayList");
    ASSERT_TRUE(Window->GBPlayList->isVisible());
    const int dockBottom
        = Window->GBPlayList->mapTo(Window, QPoint(0, Window->GBPlayList->height())).y();
    // Both edges are mapped to the main window's coordinates, since the dock and the bars may have
    // different parents and their own positions could not be compared.
    EXPECT_LE(dockBottom, Window->PnlBars->mapTo(Window, QPoint(0, 0)).y());
    Window->GBPlayList->setFloating(true);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->GBPlayList->isWindow(); }, 3000));
    QCoreApplication::processEvents();
    // A tool window the window manager frames and moves, beside the main window, not over it.
    EXPECT_EQ(Window->GBPlayList->windowType(), Qt::Tool);
    EXPECT_FALSE(Window->GBPlayList->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Window->GBPlayList->isVisible());
    // The frame geometry includes the window manager's title bar and borders, so the frames
    // themselves must not overlap either.
    EXPECT_FALSE(Window->GBPlayList->frameGeometry().intersects(Window->frameGeometry()))
        << Window->GBPlayList->frameGeometry().y() << " " << Window->frameGeometry().bottom();
    Window->GBPlayList->setFloating(false);
    Trigger("acShowPlayList");
    EXPECT_FALSE(Window->GBPlayList->isVisible());
}

} // namespace
