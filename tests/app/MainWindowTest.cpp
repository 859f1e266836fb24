#include "app/MainFM.h"
#include "app/QmHandover.h"
#include "controls/VolumeBar.h"
#include "i18n/QmError.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public WindowFixture {
protected:
    // Drops local files on a widget the way the window system delivers a drop.
    static void Drop(QWidget* target, const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
};

TEST_F(MainWindowTest, StartsWithTheVersionTitleAndAnEmptyList)
{
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("QmPlayer v0.7.2"));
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
    EXPECT_EQ(Lines(), QStringList({ "/v/2.avi", "/v/1.avi" }));
    EXPECT_EQ(Window->PlayIndex, 0);
    EXPECT_EQ(Window->size(), size);

    Drop(Window->PnlVideo, {});
    EXPECT_EQ(Lines(), QStringList({ "/v/2.avi", "/v/1.avi" }));

    Drop(Window->LBPlayList->viewport(), { QStringLiteral("/v/3.avi") });
    EXPECT_EQ(Lines(), QStringList({ "/v/2.avi", "/v/1.avi", "/v/3.avi" }));
    EXPECT_EQ(Window->GBPlayList->windowTitle(), QStringLiteral(" PlayList (3 files)"));
}

TEST_F(MainWindowTest, ShutdownWithADuplicateLineKeepsTheWholeListSilently)
{
    PlayerSettingsObj->RememberPlayList = true;
    Window->LBPlayList->addItems({ "/a.avi", "/b.avi", "/A.AVI", "/c.avi" });
    Window->PlayIndex = 3;
    Window->VolumeBar->SetPosition(80);
    QmMessageBoxCatcher boxes;
    Window->FormDestroy();
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'\n').toStdString();

    // The first of equal names stays; the current line keeps pointing at the same file.
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), "/a.avi");
    EXPECT_EQ(stored.value("PLAYLIST/1").toString(), "/b.avi");
    EXPECT_EQ(stored.value("PLAYLIST/2").toString(), "/c.avi");
    EXPECT_FALSE(stored.contains("PLAYLIST/3"));
    EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "2");
    EXPECT_EQ(stored.value("OTHER/Volume").toString(), "80");
}

TEST_F(MainWindowTest, WithoutRememberPlayListTheStoredListIsEmpty)
{
    Window->LBPlayList->addItems({ "/a.avi", "/b.avi" });
    Window->FormDestroy();
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains("PLAYLIST/0"));
    EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "-1");
}

TEST_F(MainWindowTest, TheOpenDialogListsAllMediaFirstAndIsLargeEnoughToRead)
{
    QStringList filters;
    QSize size;
    QTimer::singleShot(0, Window, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        size = dialog->size();
        dialog->reject();
    });
    Trigger(Window->acOpenFile);
    ASSERT_EQ(filters.size(), 4);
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

} // namespace
