// The About, donation and change-log windows: their texts, the links and what they open, the
// program name in translated texts, and the keys that close them.
#include "dialogs/About.h"
#include "dialogs/DonateFM.h"
#include "dialogs/WhatsNewFM.h"
#include "i18n/LngMgr.h"
#include "settings/OtherSettings.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

// Takes the addresses the windows hand to the desktop, in place of the browser and mail program.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // A handler is found by the scheme of the address, and Qt calls it through the slot's name, so
    // "Open" must stay the exact name of a slot of this class. While the object lives, openUrl()
    // with one of these schemes ends in Opened and starts no program.
    TUrlCatcher()
    {
        for (const char* scheme : { "http", "https", "mailto", "file" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
    }
    // The handlers are process-wide and point at this object, so they are taken back when it goes.
    // Unsetting a scheme that a test has already unset does nothing.
    ~TUrlCatcher() override
    {
        for (const char* scheme : { "http", "https", "mailto", "file" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    TUrlCatcher(const TUrlCatcher&) = delete;
    TUrlCatcher& operator=(const TUrlCatcher&) = delete;

    // In the order in which they were opened, which the tests compare as well.
    QList<QUrl> Opened;

public Q_SLOTS:
    void Open(const QUrl& url) { Opened << url; }
};

namespace {

// Urls and Folder are members, so they exist before SetUp() and outlive TearDown(). The settings
// objects are globals, made anew for each test, so an address set in one test is not seen in the
// next.
class InfoDialogsTest : public testing::Test {
protected:
    void SetUp() override { CreateSettingsObjects(); }
    // Deleting a null pointer is allowed, so tests that load no language file take the same path.
    // The pointer is reset because it is a global that the next test would otherwise find
    // dangling.
    void TearDown() override
    {
        delete LanguageManager;
        LanguageManager = nullptr;
        FreeSettingsObjects();
    }

    // Call it before the window is built, and once in a test, as the global pointer is simply
    // overwritten. The ASSERT leaves only this helper: on failure the test itself goes on without
    // a language.
    void UseLanguageFile(const QByteArray& text)
    {
        const QString path = Folder.filePath(QStringLiteral("Test.lng"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing flushes the buffered text to disk before the manager reads the file by its path.
        file.close();
        LanguageManager = new TLanguageManager(path);
    }

    // Sends the event straight to the widget, with no need for a real pointer. sendEvent() returns
    // after the widget has handled it, so the colour can be read on the next line.
    static void Hover(QWidget* widget)
    {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &enter);
    }
    static void Leave(QWidget* widget)
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
    // Reads the colour from the label's palette, not from painted pixels.
    static QColor TextColor(const QLabel* label)
    {
        return label->palette().color(QPalette::WindowText);
    }

    // Holds the language file, and serves as a search path without programs in the test of
    // unopenable addresses.
    QTemporaryDir Folder;
    TUrlCatcher Urls;
};

const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);

TEST_F(InfoDialogsTest, TheAboutBoxShowsTheVersionWithoutItsBuildNumber)
{
    const struct {
        const char* File;
        const char* Shown;
    } cases[] = {
        { "v0.7.2.44", "v0.7.2" },
        { "v0.0.0.0", "v0.0.0" }, // a program file without version information
        { "v10.20.30.40", "v10.20.30" },
    };
    for (const auto& c : cases) {
        TFMAbout about(QLatin1String(c.File));
        about.show();
        EXPECT_EQ(about.LProductVersion->text(), QLatin1String(c.Shown)) << c.File;
    }
}

TEST_F(InfoDialogsTest, AboutLinksTurnBlueUnderThePointerAndOpenTheirAddresses)
{
    // Set before the window is built, which shows both texts as they are stored.
    OtherSettingsObj->WebSite = QStringLiteral("https://qm.example.org/home");
    OtherSettingsObj->EMail = QStringLiteral("me@qm.example.org");
    TFMAbout about(QStringLiteral("v0.7.2.44"));
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About program"));
    EXPECT_EQ(about.LWebSite->text(), OtherSettingsObj->WebSite);
    EXPECT_EQ(about.LEMail->text(), OtherSettingsObj->EMail);
    for (QLabel* link : { about.LWebSite, about.LEMail }) {
        // Names the link in a failure message, since the same checks run for both labels.
        SCOPED_TRACE(link->objectName().toStdString());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(TextColor(link), Navy);
        Hover(link);
        EXPECT_EQ(TextColor(link), Blue);
        Leave(link);
        EXPECT_EQ(TextColor(link), Navy);
    }
    QTest::mouseClick(about.LWebSite, Qt::LeftButton);
    QTest::mouseClick(about.LEMail, Qt::LeftButton);
    // The mail address gains its "mailto:" on the way to the desktop, while the label shows it
    // bare. The parentheses around the list keep the macro from taking its commas as argument
    // separators.
    EXPECT_EQ(Urls.Opened,
        (QList<QUrl> { QUrl(QStringLiteral("https://qm.example.org/home")),
            QUrl(QStringLiteral("mailto:me@qm.example.org")) }));
}

TEST_F(InfoDialogsTest, AnEmptyOrUnfitAddressOpensNothing)
{
    // No address, two schemes that are not web pages, and a text without a scheme. The catcher
    // also listens to "file", so a file address that got through would be recorded here.
    const char* const webPages[] = { "", "file:///etc/passwd", "javascript:alert(1)", "not a url" };
    // Besides the empty one: an address with mail header fields attached, two addresses in one,
    // one without "@" and one with nothing before it.
    const char* const mails[]
        = { "", "a@b.example?subject=x", "a@b.example,c@d.example", "no-at-sign", "@b.example" };
    for (const char* page : webPages) {
        OtherSettingsObj->WebSite = QLatin1String(page);
        OtherSettingsObj->DonateURL = QLatin1String(page);
        TFMAbout about(QStringLiteral("v0.7.2.44"));
        about.show();
        QTest::mouseClick(about.LWebSite, Qt::LeftButton);
        TFMDonate donate;
        donate.show();
        QTest::mouseClick(donate.LblDonate, Qt::LeftButton);
    }
    for (const char* mail : mails) {
        OtherSettingsObj->EMail = QLatin1String(mail);
        TFMAbout about(QStringLiteral("v0.7.2.44"));
        about.show();
        QTest::mouseClick(about.LEMail, Qt::LeftButton);
    }
    // The text after << is built only when the check fails, that is when the list has an entry, so
    // first() is not called on an empty list.
    EXPECT_TRUE(Urls.Opened.isEmpty()) << Urls.Opened.first().toString().toStdString();
}

TEST_F(InfoDialogsTest, AnAddressNoProgramCanOpenIsShownToCopy)
{
    // No handler of the program's, and neither xdg-open nor a browser to be found.
    for (const char* scheme : { "http", "https", "mailto" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    // Kept for the end of the test. Folder is empty in this test, so a search through PATH finds
    // no program there.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Folder.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    // The leading blank is deliberate: the message expected below shows the address without it.
    OtherSettingsObj->WebSite = QStringLiteral(" https://qm.example.org/home");
    OtherSettingsObj->EMail = QStringLiteral("me@qm.example.org");
    OtherSettingsObj->DonateURL = QStringLiteral("https://qm.example.org/give");

    // What is noted of each message box while it is open, as the box is closed before the checks
    // run.
    struct TShown {
        QString Text;
        QWidget* Parent;
        bool Selectable;
    };
    QList<TShown> shown;
    QTimer poll;
    // A message box runs its own event loop inside the mouse click, so the lines after the click
    // wait for it. The timer fires within that loop, notes the box and closes it, and the click
    // returns. Ticks without an open box do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The object name Qt itself gives to the text label of a message box.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown.append({ box->text(), box->parentWidget(),
            label && (label->textInteractionFlags() & Qt::TextSelectableByMouse) });
        box->done(QMessageBox::Ok);
    });
    poll.start(20);
    TFMAbout about(QStringLiteral("v0.7.2.44"));
    about.show();
    QTest::mouseClick(about.LWebSite, Qt::LeftButton);
    QTest::mouseClick(about.LEMail, Qt::LeftButton);
    TFMDonate donate;
    donate.show();
    QTest::mouseClick(donate.LblDonate, Qt::LeftButton);
    // Restored before the first ASSERT, which would leave the test early and keep the changed path
    // for the tests after it.
    qputenv("PATH", path);

    const QString says = QStringLiteral("No program could be started to open this address:\n\n");
    // The entries are read by index below, so a wrong number has to end the test here.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].Text, says + QStringLiteral("https://qm.example.org/home"));
    // The mail address is shown bare, without "mailto:", ready to be pasted into a mail program.
    EXPECT_EQ(shown[1].Text, says + QStringLiteral("me@qm.example.org"));
    EXPECT_EQ(shown[2].Text, says + QStringLiteral("https://qm.example.org/give"));
    // Each box belongs to the window whose link was clicked. Only the pointers are compared.
    EXPECT_EQ(shown[0].Parent, &about);
    EXPECT_EQ(shown[2].Parent, &donate);
    for (const TShown& box : shown)
        EXPECT_TRUE(box.Selectable) << box.Text.toStdString();
    EXPECT_TRUE(Urls.Opened.isEmpty());
}

TEST_F(InfoDialogsTest, EscapeClosesTheAboutBoxAndTheDonationWindow)
{
    TFMAbout about(QStringLiteral("v0.7.2.44"));
    TFMDonate donate;
    // The list type is written out because the two pointers have different types, from which no
    // common element type could be deduced.
    for (QDialog* dialog : std::initializer_list<QDialog*> { &about, &donate }) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    }
}

TEST_F(InfoDialogsTest, TheDonationWindowPutsTheProgramNameIntoItsTexts)
{
    TFMDonate donate;
    // No language file is loaded in this test, so the built-in English texts are the ones that
    // receive the name.
    donate.SetProgramName(QStringLiteral("QmPlayer"));
    EXPECT_EQ(donate.windowTitle(), QStringLiteral("Donate"));
    EXPECT_EQ(donate.LblTextTop->text(),
        QStringLiteral("If you like QmPlayer and if you want to support it, it is possible to "
                       "donate a small amount of money."));
    EXPECT_EQ(donate.LblTextBottom->text(),
        QStringLiteral("QmPlayer is freeware software. You don't have to pay for it, but the "
                       "autor would be glad about a small donation."));
    EXPECT_EQ(donate.LblDonate->text(), QStringLiteral("here"));
}

TEST_F(InfoDialogsTest, ATranslationPlacesTheProgramNameWhereItsPlaceholderStands)
{
    // The section is the window's class, and each key is the label's name with ".Caption". The
    // first text holds the placeholder twice and both must be replaced; the second has none and
    // must come through unchanged. Neither may keep anything of the line ends.
    UseLanguageFile(
        "[TFMDonate]\r\n"
        "LblTextTop.Caption=Wer <#PROGRAM_NAME#> mag, kann spenden. <#PROGRAM_NAME#>!\r\n"
        "LblTextBottom.Caption=Freie Software.\r\n");
    TFMDonate donate;
    donate.SetProgramName(QStringLiteral("QmPlayer"));
    EXPECT_EQ(
        donate.LblTextTop->text(), QStringLiteral("Wer QmPlayer mag, kann spenden. QmPlayer!"));
    EXPECT_EQ(donate.LblTextBottom->text(), QStringLiteral("Freie Software."));
}

TEST_F(InfoDialogsTest, TheDonationLinkRemembersItsColourAndOpensThePaymentPage)
{
    OtherSettingsObj->DonateURL = QStringLiteral("https://qm.example.org/give");
    TFMDonate donate;
    donate.show();
    // Read before the pointer enters, so the check after Leave() compares with the colour the
    // label really started with.
    const QColor designed = TextColor(donate.LblDonate);
    EXPECT_EQ(designed, Navy);
    EXPECT_TRUE(donate.LblDonate->font().bold());
    Hover(donate.LblDonate);
    EXPECT_EQ(TextColor(donate.LblDonate), Blue);
    Leave(donate.LblDonate);
    EXPECT_EQ(TextColor(donate.LblDonate), designed);
    QTest::mouseClick(donate.LblDonate, Qt::LeftButton);
    EXPECT_EQ(Urls.Opened, QList<QUrl> { QUrl(OtherSettingsObj->DonateURL) });
}

TEST_F(InfoDialogsTest, TheChangeLogIsTheShippedTextLineByLine)
{
    const QStringList expected = {
        "Legend :",
        "  [+] - Added new feature",
        "  [*] - Bug fix / Improvement",
        "  [-] - Removed feature",
        "",
        "Version : 0.7.2 (Build 44)",
        "  + Added File Association",
        "  + Added \"Take a snapshot\" action (works only in VMR mode)",
        "  + Added Audio language support",
        "  + Added Subtitle language support",
        "  + Added Video Angle support",
        "",
        "Version : 0.7.1 (Build 40)",
        "  + Added VMR7 windowless mode (for testing only)",
        "  + Added support for DVD menus, titles and chapters",
        "  + Added On Screen Display (OSD)",
        "  + Added \"Open DVD\" menu item",
        "  * Removed button \"Pause\" - button \"Play\" now has functionality \"Play/Pause\"",
        "  + Added buttons \"Seek Forward\" and \"Seek Backward\"",
        "  + Added multilanguage support",
        "",
        "Version : 0.7.0 (Build 31)",
        "  * The Core was fully rewriten from scratch",
        "  + Added possibility user to add your own graph for different file types",
        "  + Added System Default and Overlay mode",
    };
    TFMWhatsNew whatsNew;
    whatsNew.show();
    QStringList shown = whatsNew.MWhatsNew->toPlainText().split(u'\n');
    // Line breaks at the end of the text do not count, but the blank lines between the versions
    // do. An empty text shrinks to an empty list, which then fails the comparison; the isEmpty()
    // test keeps last() off such a list.
    while (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(whatsNew.MWhatsNew->isReadOnly());
}

TEST_F(InfoDialogsTest, TheChangeLogTakesItsCaptionAndEscapeInTheTextClosesItWithOK)
{
    // Neither Accepted (1) nor Rejected (0), so the value checked at the end can only come from
    // the call.
    int result = -1;
    QString caption;
    // Queued before the window exists: ShowWhatsNew() returns only after the window is closed, so
    // the key press has to come from within its event loop.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TFMWhatsNew*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        caption = window->windowTitle();
        // The focus goes into the text, so that Escape has to close the window from there and not
        // just from the dialog itself.
        window->MWhatsNew->setFocus();
        QTest::keyClick(window->MWhatsNew, Qt::Key_Escape);
    });
    result = ShowWhatsNew(QStringLiteral("What's New ..."));
    EXPECT_EQ(caption, QStringLiteral("What's New ..."));
    // A QDialog rejects on Escape by default; this window reports Accepted instead.
    EXPECT_EQ(result, QDialog::Accepted);
}

} // namespace

#include "InfoDialogsTest.moc"
