/*
 * Checks the language manager against small language files written on the spot: single texts with
 * a default, the charset number, quoted property values and lists, and the translation of a whole
 * window. The tests pass file text to the fixture's Manager(), which writes it to a temporary
 * folder and opens a manager on it. The free function Translate works through the global
 * LanguageManager, so a test that wants the file's texts from it has to set that pointer first.
 * The window tests build a TFMTest with designed texts, translate it and compare its widgets; a
 * designed text that survives shows what the file left alone.
 */
#include "i18n/LngMgr.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

// A window as the program builds them: named components, some nested in unnamed and named
// containers, an action inside a menu.
class TFMTest : public QWidget {
    Q_OBJECT
public:
    TFMTest()
    {
        setWindowTitle(QStringLiteral("Designed"));
        miFile = Named(new QMenu(QStringLiteral("&File"), this), "miFile");
        acPlay = Named(new QAction(QStringLiteral("Play"), miFile), "acPlay");
        miFile->addAction(acPlay);
        auto* panel = Named(new QWidget(this), "PnlBars");
        BtnOK = Named(new QPushButton(QStringLiteral("OK"), panel), "BtnOK");
        RGBStatusBar = Named(new QGroupBox(QStringLiteral(" Status Bar "), panel), "RGBStatusBar");
        // The radio buttons get no object name. Their texts come from the Items list of the group
        // box instead, the first item for this one and the second for the next, so the order of
        // creation matters.
        Radio0 = new QRadioButton(QStringLiteral("Display full file path"), RGBStatusBar);
        Radio1 = new QRadioButton(QStringLiteral("Display only file name"), RGBStatusBar);
        // The tree sits in a container without a name, yet its key in the language file is plain
        // LVShortCuts.Columns.
        LVShortCuts = Named(new QTreeWidget(new QWidget(this)), "LVShortCuts");
        LVShortCuts->setHeaderLabels({ QStringLiteral("Command"), QStringLiteral("Key") });
        LblStatus = Named(new QLabel(QStringLiteral("Idle"), this), "LblStatus");
        Pages = new QTabWidget(this);
        // The page is created without a parent because addTab gives it to the tab widget. Its name
        // is what ties the key TSPlayer.Caption to the text of the tab.
        Pages->addTab(Named(new QWidget, "TSPlayer"), QStringLiteral("Player"));
        CBZoom = Named(new QComboBox(Pages->widget(0)), "CBZoom");
        CBZoom->addItems({ QStringLiteral("50"), QStringLiteral("100") });
        // A choice other than the first, so that a translation which refills the box and falls
        // back to index 0 is noticed.
        CBZoom->setCurrentIndex(1);
        MemoInfo = Named(new QPlainTextEdit(QStringLiteral("designed"), this), "MemoInfo");
        GBPlayList = Named(new QDockWidget(QStringLiteral(" PlayList "), this), "GBPlayList");
    }

    // Sets the object name, by which the language file addresses a component, and returns the same
    // pointer with its full type, so creating and naming fit in one expression.
    template <typename T> static T* Named(T* object, const char* name)
    {
        object->setObjectName(QLatin1String(name));
        return object;
    }

    QMenu* miFile;
    QAction* acPlay;
    QPushButton* BtnOK;
    QGroupBox* RGBStatusBar;
    QRadioButton* Radio0;
    QRadioButton* Radio1;
    QTreeWidget* LVShortCuts;
    QLabel* LblStatus;
    QTabWidget* Pages;
    QComboBox* CBZoom;
    QPlainTextEdit* MemoInfo;
    QDockWidget* GBPlayList;
};

namespace {

class LngMgrTest : public testing::Test {
protected:
    // Writes the text as Test.lng and opens a new manager on it. Every call truncates the same
    // file and replaces FManager, so a reference from an earlier call dangles afterwards. The file
    // is closed before the manager is made, so that the buffered text is on disk when it is read.
    TLanguageManager& Manager(const QByteArray& text)
    {
        const QString path = Dir.filePath(QStringLiteral("Test.lng"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        FManager = std::make_unique<TLanguageManager>(path);
        return *FManager;
    }
    // The global may still point at the object FManager owns. It is cleared here because the
    // fixture's members are destroyed after TearDown, and the pointer would outlive the manager
    // and reach into the next test.
    void TearDown() override { LanguageManager = nullptr; }

    QTemporaryDir Dir;
    std::unique_ptr<TLanguageManager> FManager;
};

TEST_F(LngMgrTest, TranslateFallsBackToTheDefault)
{
    const QString def = QStringLiteral(" PlayList (%d files) ");
    // Without a manager the default comes back untouched, with its trailing blank. The same lookup
    // further down, with a manager that lacks the key, loses that blank.
    EXPECT_EQ(Translate(QStringLiteral("S_CAP_PLAYLIST"), def), def) << "no manager";

    LanguageManager = &Manager("[Strings]\nS_CAP_PLAYING=Läuft\nS_CAP_PAUSED=\n");
    EXPECT_EQ(Translate(QStringLiteral("S_CAP_PLAYING"), QStringLiteral("Playing")),
        QStringLiteral("Läuft"));
    // An entry that is present but empty counts as a translation: the result is an empty text, not
    // the default "Paused".
    EXPECT_EQ(Translate(QStringLiteral("S_CAP_PAUSED"), QStringLiteral("Paused")), QString());
    EXPECT_EQ(Translate(QStringLiteral("S_CAP_PLAYLIST"), def), def.chopped(1));

    // An empty LangFile makes the manager open the program's folder: built-in texts only.
    const TLanguageManager folder(QmTestEnvironment::ProgramDir() + u'/');
    // A folder cannot be read as a language file, so every lookup ends at its default and the
    // charset at 1, the same number an unknown or absent charset name gives.
    EXPECT_EQ(folder.Translate(QStringLiteral("S_CAP_PLAYING"), QStringLiteral("Playing")),
        QStringLiteral("Playing"));
    EXPECT_EQ(folder.GetCharset(), 1);
}

// Both the key and the charset name match in any case: "charset=" works like "CHARSET=", and
// "russian_charset" gives 204. An unknown name such as KOI8 and a file without the entry both give
// 1.
TEST_F(LngMgrTest, GetCharsetMapsTheNameWithoutRegardToCase)
{
    const struct {
        QByteArray File;
        int Charset;
    } cases[] = {
        { "[General]\nCHARSET=russian_charset\n", 204 },
        { "[General]\nCHARSET=KOI8\n", 1 },
        { "[General]\nCHARSET=ANSI_CHARSET\n", 0 },
        { "[General]\ncharset=GB2312_CHARSET\n", 134 },
        { "[General]\nCHARSET=OEM_CHARSET\n", 255 },
        { "[Strings]\n", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Manager(c.File).GetCharset(), c.Charset) << c.File.constData();
}

// Two rounds of quote removal meet here. Doubled is stored as ""Say ""hi"" now"; the first round
// takes the outermost pair and leaves "Say ""hi"" now, the second drops the leading quote and
// turns each doubled quote into one, which gives Say "hi" now. Tail has no outer pair, so only the
// second round acts and stops at the closing quote, losing " tail". Empty keeps the two quotes
// left after the first round.
TEST_F(LngMgrTest, ReadPropertyTextUnquotesOnceMore)
{
    const TLanguageManager& m = Manager("[W]\n"
                                        "Plain=Start\n"
                                        "Blanks=\"  Start  \"\n"
                                        "Doubled=\"\"Say \"\"hi\"\" now\"\n"
                                        "Tail=\"a\" tail\n"
                                        "Empty=\"\"\"\"\n"
                                        "Open=\"open\n"
                                        "None=\n");
    const struct {
        const char* Key;
        QString Expected;
    } cases[] = {
        { "Plain", QStringLiteral("Start") },
        { "Blanks", QStringLiteral("  Start  ") },
        { "Doubled", QStringLiteral("Say \"hi\" now") },
        { "Tail", QStringLiteral("a") },
        { "Empty", QStringLiteral("\"\"") },
        { "Open", QStringLiteral("open") },
        { "None", QString() },
        { "Missing", QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ReadPropertyText(QStringLiteral("W"), QLatin1String(c.Key)), c.Expected)
            << c.Key;
}

// Items are separated by a comma directly between two quotes. A,B without quotes is therefore one
// item, and in "A", "B" the blank after the comma ends the list after A. A doubled quote inside an
// item stands for one quote.
TEST_F(LngMgrTest, ReadPropertyListSplitsQuotedItems)
{
    const TLanguageManager& m = Manager("[W]\n"
                                        "Two=\"A\",\"B\"\n"
                                        "Unquoted=A,B\n"
                                        "Blank=\"A\", \"B\"\n"
                                        "Doubled=\"say \"\"hi\"\"\",\"B\"\n"
                                        "Empty=\n");
    const struct {
        const char* Key;
        QStringList Expected;
    } cases[] = {
        { "Two", { QStringLiteral("A"), QStringLiteral("B") } },
        { "Unquoted", { QStringLiteral("A,B") } },
        { "Blank", { QStringLiteral("A") } },
        { "Doubled", { QStringLiteral("say \"hi\""), QStringLiteral("B") } },
        { "Empty", {} },
        { "Missing", {} },
    };
    for (const auto& c : cases) {
        // The list starts with an old entry to show that ReadPropertyList replaces the content,
        // even when the key is empty or missing.
        QStringList list { QStringLiteral("stale") };
        m.ReadPropertyList(QStringLiteral("W"), QLatin1String(c.Key), list);
        EXPECT_EQ(list, c.Expected) << c.Key;
    }
}

TEST_F(LngMgrTest, TranslateFormUsesTheWindowClassAsSection)
{
    TFMTest window;
    // The window itself has an empty path, so its own keys carry no prefix, as in "Caption=". The
    // button's path is just its name, although it sits inside the named panel PnlBars.
    EXPECT_EQ(TLanguageManager::ComponentPath(&window), QString());
    EXPECT_EQ(TLanguageManager::ComponentPath(window.BtnOK), QStringLiteral("BtnOK"));

    Manager("[TFMTest]\n"
            "Caption=Übersetzt\n"
            "miFile.Caption=&Datei\n"
            "acPlay.Caption=Start\n"
            "acPlay.Hint=Start playing\n"
            "BtnOK.Caption=\"  OK  \"\n"
            "RGBStatusBar.Caption=Leiste\n"
            "RGBStatusBar.Items=\"A\",\"B\"\n"
            "LVShortCuts.Columns=\"Command2\",\"Key2\",\"Extra\"\n"
            "LblStatus.Caption=\n"
            "TSPlayer.Caption=Spieler\n"
            "CBZoom.Items=\"a\",\"b\",\"c\"\n"
            "MemoInfo.Lines=\"L1\",\"L2\"\n"
            "GBPlayList.Caption=\" Liste \"\n"
            "[TFMOther]\n"
            "LblStatus.Caption=Wrong window\n")
        .TranslateForm(&window);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Übersetzt"));
    EXPECT_EQ(window.miFile->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(window.acPlay->text(), QStringLiteral("Start"));
    EXPECT_EQ(window.acPlay->toolTip(), QStringLiteral("Start playing"));
    // One Hint entry fills both the tool tip and the status tip.
    EXPECT_EQ(window.acPlay->statusTip(), QStringLiteral("Start playing"));
    EXPECT_EQ(window.BtnOK->text(), QStringLiteral("  OK  "));
    EXPECT_EQ(window.RGBStatusBar->title(), QStringLiteral("Leiste"));
    EXPECT_EQ(window.Radio0->text(), QStringLiteral("A"));
    EXPECT_EQ(window.Radio1->text(), QStringLiteral("B"));
    // The file offers three column titles for two columns; the third is dropped and no column is
    // added.
    EXPECT_EQ(window.LVShortCuts->columnCount(), 2);
    EXPECT_EQ(window.LVShortCuts->headerItem()->text(0), QStringLiteral("Command2"));
    EXPECT_EQ(window.LVShortCuts->headerItem()->text(1), QStringLiteral("Key2"));
    // An empty caption leaves the designed text, unlike Translate, which returns the empty text.
    // The same key under [TFMOther] must not be picked up either.
    EXPECT_EQ(window.LblStatus->text(), QStringLiteral("Idle"));
    EXPECT_EQ(window.Pages->tabText(0), QStringLiteral("Spieler"));
    EXPECT_EQ(window.CBZoom->count(), 3);
    // The items grow from two to three while index 1 stays selected, so the current text moves
    // from "100" to "b".
    EXPECT_EQ(window.CBZoom->currentText(), QStringLiteral("b"));
    EXPECT_EQ(window.MemoInfo->toPlainText(), QStringLiteral("L1\nL2"));
    EXPECT_EQ(window.GBPlayList->windowTitle(), QStringLiteral(" Liste "));
}

// A list shorter than its widget changes only the entries it covers. "A,B" has no quotes and is
// one item, so the first radio button shows both letters and the second keeps its text; the second
// column title and the window title stay as well.
TEST_F(LngMgrTest, ShortListsKeepTheDesignedRest)
{
    TFMTest window;
    Manager("[TFMTest]\n"
            "RGBStatusBar.Items=A,B\n"
            "LVShortCuts.Columns=\"Only\"\n")
        .TranslateForm(&window);
    EXPECT_EQ(window.Radio0->text(), QStringLiteral("A,B"));
    EXPECT_EQ(window.Radio1->text(), QStringLiteral("Display only file name"));
    EXPECT_EQ(window.LVShortCuts->headerItem()->text(0), QStringLiteral("Only"));
    EXPECT_EQ(window.LVShortCuts->headerItem()->text(1), QStringLiteral("Key"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Designed"));
}

} // namespace

#include "LngMgrTest.moc"
