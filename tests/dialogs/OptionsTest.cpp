// The options dialog on settings objects of its own: value rules on load and OK, Cancel, the
// user graph editor, the shortcut page and the language page.

#include "dialogs/OptionsFM.h"
#include "dialogs/QmHotKeyEdit.h"
#include "dialogs/QmRadioGroup.h"
#include "engine/QmFilterClass.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Appends a graph to list, which takes ownership of it. The filters are named after their
// factories and not as the catalogue names them, so the tests can tell a filter that was there
// from one added out of the catalogue, even when both have the same CLSID. With no factories the
// graph is empty.
void AddGraph(TUserGraphList& list, const char* name, const char* ext, QStringList factories)
{
    auto graph = std::make_unique<TUserGraph>();
    graph->Name = QString::fromUtf8(name);
    graph->Ext = QString::fromUtf8(ext);
    for (const QString& factory : factories) {
        auto filter = std::make_unique<TQmGraphFilter>();
        filter->Name = factory;
        filter->CLSID = ClsidOfFactory(factory);
        graph->Filters.Add(std::move(filter));
    }
    list.Add(std::move(graph));
}

// The names in chain order, so one comparison checks content and order together.
QStringList FilterNames(const TUserGraph* graph)
{
    QStringList names;
    for (const auto& filter : graph->Filters)
        names << filter->Name;
    return names;
}

// The settings are members of the fixture and are handed to the dialog by pointer, so each test
// can set values before Open() and read what was stored after OK or Cancel.
class OptionsTest : public testing::Test {
protected:
    OptionsTest()
        : Player(QmRegistryKey, QStringLiteral("PLAYER"))
        , PlayBack(QmRegistryKey, QStringLiteral("PLAYBACK"))
        , Keys(QmRegistryKey, QStringLiteral("SHORTCUTS"))
        , Filters(QmRegistryKey, QStringLiteral("FILTERS"))
        , Other(QmRegistryKey, QStringLiteral("OTHER"))
    {
        // Known starting values; the tests compare the stored steps with these to see whether
        // anything was written.
        PlayBack.AutoZoom = 100;
        PlayBack.VideoIncStep = 30;
        PlayBack.AudioIncStep = 5;
        // The first entry spells out std::tuple because the list takes its element type from it.
        // The codes are a modifier plus a key: 16463 is 0x4000 + 79, Ctrl with the letter O, so
        // 16464 is Ctrl+P and 16469 is Ctrl+U.
        for (const auto& [name, caption, code] : { std::tuple { "acOpenFile", "Open ...", 16463 },
                 { "acPlay", "Play", 16464 }, { "acPause", "Pause", 16469 } }) {
            auto entry = std::make_unique<TQmShortCut>();
            entry->Name = QString::fromUtf8(name);
            entry->Caption = QString::fromUtf8(caption);
            entry->ShortCut = TShortCut(code);
            Keys.Add(std::move(entry));
        }
        // The tests address the graphs by position: "Sub" is 0 with one filter, "Flip" is 1 with
        // two.
        AddGraph(Filters.UserGraphs, "Sub", "avi", { QStringLiteral("videobalance") });
        AddGraph(Filters.UserGraphs, "Flip", "mkv",
            { QStringLiteral("videoflip"), QStringLiteral("videobalance") });
    }

    // Call it after the test has set its values, as the dialog loads them on the way to being
    // shown, and the pointers must be in place before show(). Waiting for the window to be active
    // matters for the tests that set the focus and press keys. A failed ASSERT leaves only this
    // helper.
    void Open()
    {
        Dialog = std::make_unique<TFMOptions>(nullptr);
        Dialog->PlayBackSettingsObj = &PlayBack;
        Dialog->PlayerSettingsObj = &Player;
        Dialog->ShortCuts = &Keys;
        Dialog->FilterSettingsObj = &Filters;
        Dialog->OtherSettingsObj = &Other;
        Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
        Dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    }

    // The top level holds the graphs in list order, and the children of a node are its filters. An
    // index past the end gives null.
    QTreeWidgetItem* GraphNode(int index) { return Dialog->TVGraphList->topLevelItem(index); }

    // The catalogue's name for the factory's entry: a long name other factories share carries
    // the factory's name.
    QString CatalogueName(const char* factory) const
    {
        // Compares identifiers, since names are what is being looked up. It needs an open dialog,
        // and gives an empty name when the catalogue lacks the factory.
        for (const auto& filter : Dialog->SysFilters) {
            if (filter->CLSID == ClsidOfFactory(QLatin1String(factory)))
                return filter->Name;
        }
        return {};
    }

    // Makes the entry current in the catalogue list, which is where TVGraphListDragDrop() takes
    // the filter to add from. The name must match in full.
    void SelectCatalogue(const QString& name)
    {
        const auto found = Dialog->LBSysFilters->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        Dialog->LBSysFilters->setCurrentItem(found.front());
    }

    TPlayerSettings Player;
    TPlayBackSettings PlayBack;
    TQmShortCutList Keys;
    TFilterSettings Filters;
    TOtherSettings Other;
    // Declared last and so destroyed first, before the settings objects it points to.
    std::unique_ptr<TFMOptions> Dialog;
};

} // namespace

TEST(OptionsRules, ValueConversions)
{
    using namespace QmOptionsRules;
    EXPECT_EQ(ZoomItemOf(50), 0);
    EXPECT_EQ(ZoomItemOf(200), 3);
    EXPECT_EQ(ZoomItemOf(75), 2) << "an unknown zoom shows 150";
    // Stored is the value in the settings, Item the row shown for it, and Saved what that row
    // writes back. A stored 3 shows row 2 and is saved as 2; values outside the known ones, such
    // as 7 or -1, fall back to 0.
    struct {
        int Stored, Item, Saved;
    } vmr[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 2, 2 }, { 7, 0, 0 }, { -1, 0, 0 } };
    for (const auto& c : vmr) {
        EXPECT_EQ(VMRItemOf(c.Stored, 3), c.Item) << c.Stored;
        EXPECT_EQ(VMRTypeOf(VMRItemOf(c.Stored, 3)), c.Saved) << c.Stored;
    }
    // The first row means no language, whatever its caption, and is stored as an empty name. For
    // other rows the caption becomes the file name, and an ending after a dot is replaced:
    // "my.german" gives "my.lng".
    EXPECT_EQ(LangFileOf(0, QStringLiteral("(None)")), QString());
    EXPECT_EQ(LangFileOf(2, QStringLiteral("German")), QStringLiteral("German.lng"));
    EXPECT_EQ(LangFileOf(2, QStringLiteral("my.german")), QStringLiteral("my.lng"));
    // Asks who else has the key of entry 2, which is 112: entry 0 does, and entry 2 itself is not
    // listed. Entry 1 holds 0, as entry 3 does, but 0 means no key.
    EXPECT_EQ(ShortCutSharers({ 112, 0, 112, 0, 5 }, 2), QList<int> { 0 });
    EXPECT_TRUE(ShortCutSharers({ 112, 0, 112, 0 }, 1).isEmpty()) << "no key is no conflict";
}

TEST_F(OptionsTest, LoadShowsAndOkStoresByTheRules)
{
    // Values the dialog cannot show as they are: an unlisted zoom, a VMR type beyond the last row,
    // and two end-of-playback actions that exclude each other. OK then writes what was shown, so
    // 75 is stored as 150 and 3 as 2.
    PlayBack.AutoZoom = 75;
    Filters.VMRType = 3;
    Player.CloseAtTheEndOfPlayBack = true;
    Player.ShutDownAtTheEndOfPlayBack = true;
    Player.DisplayFileName = 0;
    Open();
    EXPECT_EQ(Dialog->STCategoryTitle->text(), QStringLiteral("Player"));
    EXPECT_EQ(Dialog->TVPages->topLevelItemCount(), 6);
    EXPECT_EQ(Dialog->CBZoom->currentText(), QStringLiteral("150"));
    EXPECT_EQ(Dialog->RGVMRType->ItemIndex(), 2);
    // With both set in the store, shutting down wins on load.
    EXPECT_FALSE(Dialog->ChBCloseAtTheEndOfPlayBack->isChecked());
    EXPECT_TRUE(Dialog->ChBShutDownAtTheEndOfPlayBack->isChecked());
    EXPECT_EQ(Dialog->RGBStatusBar->ItemIndex(), 0);
    EXPECT_EQ(Dialog->SEVideoIncStep->value(), 30);

    // Checking one of the two unchecks the other.
    Dialog->ChBCloseAtTheEndOfPlayBack->click();
    EXPECT_FALSE(Dialog->ChBShutDownAtTheEndOfPlayBack->isChecked());
    // The page tree is the way between pages, by keyboard too.
    Dialog->TVPages->setFocus();
    // Down in the tree moves from the first page to the second, and title and page have to follow
    // together.
    QTest::keyClick(Dialog->TVPages, Qt::Key_Down);
    EXPECT_EQ(Dialog->STCategoryTitle->text(), QStringLiteral("PlayBack"));
    EXPECT_EQ(Dialog->PCOptions->currentIndex(), 1);

    // Ctrl+Enter in any control acts as OK.
    Dialog->SEAudioIncStep->setFocus();
    // Sent to the window, not to the spin box, so the key travels to the focused control the way a
    // real one does.
    QTest::keyClick(Dialog->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(PlayBack.AutoZoom, 150);
    EXPECT_EQ(Filters.VMRType, 2);
    EXPECT_TRUE(Player.CloseAtTheEndOfPlayBack);
    EXPECT_FALSE(Player.ShutDownAtTheEndOfPlayBack);
    // The lowest value, 0, has to survive loading and storing as a choice of its own.
    EXPECT_EQ(Player.DisplayFileName, 0);
}

TEST_F(OptionsTest, APlainEnterStoresNothingAndLeavesTheDialogOpen)
{
    Player.AlwaysOnTop = false;
    Open();
    // Two pending changes on different pages; if Enter acted as OK in any of the controls below,
    // they would show up in the settings at the end.
    Dialog->ChBAlwaysOnTop->click();
    Dialog->SEAudioIncStep->setValue(9);
    // Each control on its page, the page shown so the control can take the focus.
    const std::pair<int, QWidget*> controls[] = { { 0, Dialog->ChBAlwaysOnTop },
        { 1, Dialog->SEAudioIncStep }, { 2, Dialog->LVShortCuts }, { 3, Dialog->EGraphName },
        { 3, Dialog->BtnAdd }, { 5, Dialog->LVFileAssociations }, { 5, Dialog->BtnCancel } };
    for (const auto& [page, control] : controls) {
        Dialog->TVPages->setCurrentItem(Dialog->TVPages->topLevelItem(page));
        control->setFocus();
        // A control on a hidden page cannot take the focus, and the key presses would then prove
        // nothing.
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
        // Return and the Enter of the keypad are different keys in Qt, so both are tried. The
        // buttons in the list must not be pressed by them either.
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Enter, Qt::KeypadModifier);
        // result() alone cannot tell a cancelled dialog from an open one, because Rejected is 0
        // and so is the starting value. The visible window makes the difference.
        EXPECT_TRUE(Dialog->isVisible()) << control->objectName().toStdString();
        EXPECT_EQ(Dialog->result(), 0) << control->objectName().toStdString();
    }
    EXPECT_FALSE(Player.AlwaysOnTop);
    EXPECT_EQ(PlayBack.AudioIncStep, 5);
}

TEST_F(OptionsTest, OkStoresAllOrNothingWhenAnAssociationFails)
{
    Player.AlwaysOnTop = false;
    // The program's own configuration folder is a file: the lines the player keeps of a type
    // cannot be written.
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // Deletes the whole folder, so XDG_CONFIG_HOME has to point to a directory made for the tests.
    // A folder that does not exist counts as removed.
    ASSERT_TRUE(QDir(config + QStringLiteral("/Tarnwick")).removeRecursively());
    QFile blocker(config + QStringLiteral("/Tarnwick"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Open();
    QTreeWidgetItem* avi = nullptr;
    for (int i = 0; i < Dialog->LVFileAssociations->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = Dialog->LVFileAssociations->topLevelItem(i);
        // The first column can name several extensions separated by blanks; splitting it finds
        // "avi" as a whole word, not as part of another one.
        if (row->text(0).split(QLatin1Char(' ')).contains(QStringLiteral("avi")))
            avi = row;
    }
    ASSERT_TRUE(avi);
    // Only a row that starts unchecked turns into a new association when it is checked below.
    ASSERT_EQ(avi->checkState(0), Qt::Unchecked);
    avi->setCheckState(0, Qt::Checked);
    // An ordinary setting changed along with the association; it must stay unstored when the
    // association fails.
    Dialog->ChBAlwaysOnTop->click();

    // Set up before the click, so that it is there to collect the text of the box that OK brings
    // up.
    QmMessageBoxCatcher boxes;
    Dialog->BtnOK->click();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("Tarnwick")))
        << boxes.Texts[0].toStdString();
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Player.AlwaysOnTop);
    Dialog->BtnCancel->click();
    EXPECT_FALSE(Player.AlwaysOnTop);
    // Nothing is left half registered: the desktop's list of associations has not been created
    // either.
    EXPECT_FALSE(QFile::exists(config + QStringLiteral("/mimeapps.list")));
}

TEST_F(OptionsTest, GraphsAreEditedOnACopyThatCancelLeavesBehind)
{
    Player.AlwaysOnTop = false;
    Open();
    ASSERT_EQ(Dialog->TVGraphList->topLevelItemCount(), 2);
    EXPECT_EQ(GraphNode(0)->text(0), QStringLiteral("Sub (*.avi)"));
    Dialog->TVGraphList->setCurrentItem(GraphNode(0));
    // Removes the graph from WorkGraphs, the dialog's own copy, at once; the user's list stays
    // untouched until OK.
    QTest::keyClick(Dialog->TVGraphList, Qt::Key_Delete);
    EXPECT_EQ(Dialog->WorkGraphs.Count(), 1);
    Dialog->ChBAlwaysOnTop->click();
    Dialog->BtnCancel->click();

    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    // Count, name and filters are all checked, as a copy that shared its graphs with the original
    // would lose or change them here.
    ASSERT_EQ(Filters.UserGraphs.Count(), 2);
    EXPECT_EQ(Filters.UserGraphs.Items(0)->Name, QStringLiteral("Sub"));
    EXPECT_EQ(FilterNames(Filters.UserGraphs.Items(0)), QStringList { "videobalance" });
    EXPECT_FALSE(Player.AlwaysOnTop);
}

TEST_F(OptionsTest, DeletingAGraphNodeDeletesItsOwnGraphWhateverItsName)
{
    // Two graphs of one name, as a hand-edited store can hold them.
    AddGraph(Filters.UserGraphs, "Sub", "ogm", {});
    Open();
    ASSERT_EQ(Dialog->TVGraphList->topLevelItemCount(), 3);
    // The third node is the second "Sub". A search by name would hit the first one and leave "mkv"
    // and "ogm" instead of "avi" and "mkv".
    Dialog->TVGraphList->setCurrentItem(GraphNode(2));
    QTest::keyClick(Dialog->TVGraphList, Qt::Key_Delete);
    ASSERT_EQ(Dialog->WorkGraphs.Count(), 2);
    EXPECT_EQ(Dialog->WorkGraphs.Items(0)->Ext, QStringLiteral("avi"));
    EXPECT_EQ(Dialog->WorkGraphs.Items(1)->Ext, QStringLiteral("mkv"));

    // The first "Sub" still stands behind its node.
    const QString balance = CatalogueName("videobalance");
    SelectCatalogue(balance);
    // Called directly with the target node, in place of a drag with the mouse. The filter must
    // land in the first graph, which shows that the remaining nodes still lead to their own graphs
    // after the deletion.
    Dialog->TVGraphListDragDrop(GraphNode(0));
    EXPECT_EQ(FilterNames(Dialog->WorkGraphs.Items(0)), (QStringList { "videobalance", balance }));
}

TEST_F(OptionsTest, AddingAGraphChecksNameAndExtension)
{
    Open();
    QmMessageBoxCatcher boxes;
    struct TCase {
        const char* Name;
        const char* Ext;
        const char* Message;
    };
    // Each row breaks one rule. Blanks alone count as not filled in, and the comparison with
    // existing graphs ignores case: "sub" collides with "Sub", and "AVI" with "avi".
    const TCase refused[] = {
        { "   ", "ogm", "Graph name must be filled in!" },
        { "New", "  ", "File extension must be filled in!" },
        { "sub", "ogm", "Graph with this name already exists!" },
        { "New", "AVI", "This extension already exists!" },
    };
    for (const TCase& c : refused) {
        // Emptied for each case, so the comparison below proves that exactly one message came up
        // for it.
        boxes.Texts.clear();
        Dialog->EGraphName->setText(QString::fromUtf8(c.Name));
        Dialog->EFileExt->setText(QString::fromUtf8(c.Ext));
        Dialog->BtnAdd->click();
        EXPECT_EQ(boxes.Texts, QStringList { QString::fromUtf8(c.Message) }) << c.Name;
        EXPECT_EQ(Dialog->WorkGraphs.Count(), 2) << c.Name;
    }
    EXPECT_EQ(Dialog->focusWidget(), Dialog->EFileExt) << "the empty field gets the focus";

    // The comparison takes the text as typed: " avi" is another extension.
    Dialog->EGraphName->setText(QStringLiteral("Spaced"));
    Dialog->EFileExt->setText(QStringLiteral(" avi"));
    // Differs from "Video", which the field returns to after adding, so the last check can see the
    // reset.
    Dialog->CBMediaType->setCurrentText(QStringLiteral("Audio"));
    Dialog->BtnAdd->click();
    ASSERT_EQ(Dialog->WorkGraphs.Count(), 3);
    EXPECT_EQ(Dialog->WorkGraphs.Items(2)->Ext, QStringLiteral(" avi"));
    EXPECT_EQ(Dialog->WorkGraphs.Items(2)->MediaType, mtAudio);
    EXPECT_TRUE(Dialog->EGraphName->text().isEmpty());
    EXPECT_EQ(Dialog->CBMediaType->currentText(), QStringLiteral("Video"));
}

TEST_F(OptionsTest, CatalogueFiltersGoToTheEndOfTheTargetsGraphAndCanBeReordered)
{
    Open();
    ASSERT_GT(Dialog->LBSysFilters->count(), 50);
    // The filter box narrows the catalogue.
    Dialog->EFilterSearch->setText(QStringLiteral("video bal"));
    int shown = 0;
    // The search hides rows and does not remove them, so count() stays the same and each row has
    // to be asked.
    for (int i = 0; i < Dialog->LBSysFilters->count(); ++i)
        shown += Dialog->LBSysFilters->item(i)->isHidden() ? 0 : 1;
    EXPECT_GE(shown, 1);
    EXPECT_LT(shown, 5);

    // Dropped onto the first filter of "Flip": appended to "Flip", not after that filter.
    const QString balance = CatalogueName("videobalance");
    SelectCatalogue(balance);
    Dialog->TVGraphListDragDrop(GraphNode(1)->child(0));
    TUserGraph* flip = Dialog->WorkGraphs.Items(1);
    // "videobalance" is the filter from the fixture and the last name is the catalogue's for the
    // same factory. The next check confirms that they share the CLSID.
    EXPECT_EQ(FilterNames(flip), (QStringList { "videoflip", "videobalance", balance }));
    EXPECT_EQ(flip->Filters.Items(2)->CLSID, ClsidOfFactory(QStringLiteral("videobalance")));
    // The new filter is selected after the drop, and the two key presses that follow act on that
    // selection.
    EXPECT_EQ(Dialog->TVGraphList->currentItem(), GraphNode(1)->child(2));

    // Ctrl+Up moves the selected filter one place earlier in the chain.
    QTest::keyClick(Dialog->TVGraphList, Qt::Key_Up, Qt::ControlModifier);
    // The last two filters change places: the added one goes from position 2 to 1.
    EXPECT_EQ(FilterNames(flip), (QStringList { "videoflip", balance, "videobalance" }));
    EXPECT_EQ(GraphNode(1)->child(1)->text(0), balance);

    // Delete on a filter node removes that filter only; OK stores the copy.
    QTest::keyClick(Dialog->TVGraphList, Qt::Key_Delete);
    EXPECT_EQ(FilterNames(flip), (QStringList { "videoflip", "videobalance" }));
    Dialog->BtnOK->click();
    EXPECT_EQ(
        FilterNames(Filters.UserGraphs.Items(1)), (QStringList { "videoflip", "videobalance" }));
}

TEST_F(OptionsTest, ShortCutsAreCapturedClearedAndSharedKeysWarned)
{
    Open();
    ASSERT_EQ(Dialog->LVShortCuts->topLevelItemCount(), 3);
    // Selecting a row loads its command and its key into the fields beside the list: "Play" with
    // 16464.
    Dialog->LVShortCuts->setCurrentItem(Dialog->LVShortCuts->topLevelItem(1));
    EXPECT_EQ(Dialog->STCommand->text(), QStringLiteral("Play"));
    EXPECT_EQ(Dialog->HKShortCut->HotKey(), 16464);

    // A function key with a modifier, and a key of the keypad.
    QTest::keyClick(Dialog->HKShortCut, Qt::Key_F5, Qt::ShiftModifier);
    // 0x2000 stands for Shift and 0x74 for F5, joined in one number as the shortcut list stores
    // it.
    EXPECT_EQ(Dialog->HKShortCut->HotKey(), 0x2000 | 0x74);
    QTest::keyClick(Dialog->HKShortCut, Qt::Key_Plus, Qt::KeypadModifier);
    // The plus of the keypad has a code of its own, 107, with no modifier bit: the keypad flag
    // only tells which key was meant.
    EXPECT_EQ(Dialog->HKShortCut->HotKey(), 107);
    // The key of "Open ..." (Ctrl+O): both rows keep it, the page names the other command.
    Dialog->HKShortCut->SetHotKey(16463);
    // The field is only an input; the key goes to the selected command with this button. Sharing a
    // key is allowed and merely reported.
    Dialog->BtnSetShortCut->click();
    EXPECT_TRUE(Dialog->STShortCutConflict->text().contains(QStringLiteral("\"Open ...\"")))
        << Dialog->STShortCutConflict->text().toStdString();

    // An emptied field stores none.
    Dialog->LVShortCuts->setCurrentItem(Dialog->LVShortCuts->topLevelItem(2));
    // Clearing must give code 0 and not leave the key loaded from the row, 16469.
    Dialog->HKShortCut->clear();
    EXPECT_EQ(Dialog->HKShortCut->HotKey(), 0);
    Dialog->BtnSetShortCut->click();
    EXPECT_TRUE(Dialog->LVShortCuts->topLevelItem(2)->text(1).isEmpty());
    // The warning about the former row is gone, and a command without a key raises none.
    EXPECT_TRUE(Dialog->STShortCutConflict->text().isEmpty());

    Dialog->BtnOK->click();
    // "Open ..." keeps the key that "Play" now has too, and "Pause" has lost its own.
    EXPECT_EQ(Keys.Items(0)->ShortCut, 16463);
    EXPECT_EQ(Keys.Items(1)->ShortCut, 16463);
    EXPECT_EQ(Keys.Items(2)->ShortCut, 0);
}

TEST_F(OptionsTest, TheLanguagePageListsTheUsersFilesAndStoresTheChoice)
{
    // The user's data folder, in which the dialog looks for language files. The file has to be
    // there before Open().
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/qmplayer/languages");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/Pirate.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: its name is enough for it to be listed, without the ending.
    file.close();

    // A stored choice whose file does not exist, so that loading has to fall back.
    Other.LangFile = QStringLiteral("Gone.lng");
    Open();
    const QStringList items = Dialog->RGLanguages->Items();
    EXPECT_EQ(items.first(), QStringLiteral("(None)"));
    EXPECT_TRUE(items.contains(QStringLiteral("Pirate")));
    EXPECT_EQ(Dialog->RGLanguages->ItemIndex(), 0) << "a missing file selects (None)";
    Dialog->RGLanguages->SetItemIndex(int(items.indexOf(QStringLiteral("Pirate"))));
    Dialog->BtnOK->click();
    // The row's caption is turned back into a file name, "Pirate" into "Pirate.lng", and replaces
    // the missing one.
    EXPECT_EQ(Other.LangFile, QStringLiteral("Pirate.lng"));
}
