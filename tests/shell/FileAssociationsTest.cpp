// File associations in a private XDG home: the video types of the shared MIME database, binding
// an extension to the player through GIO with the previous default kept and given back, and the
// player's desktop entry.

#include "i18n/QmError.h"
#include "shell/QmFileAssociations.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <gtest/gtest.h>

namespace {

const QString FileType = QStringLiteral("QmPlayer.File");
const QString AppName = QStringLiteral("QmPlayer");

QString ApplicationsFolder()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
}

QString DefaultFor(const char* mimeType)
{
    GAppInfo* app = g_app_info_get_default_for_type(mimeType, FALSE);
    const QString id = app ? QString::fromUtf8(g_app_info_get_id(app)) : QString();
    if (app)
        g_object_unref(app);
    return id;
}

// The entry GetVideoFileTypes gives for ext; empty when none.
QString EntryOf(const QString& ext)
{
    QStringList list;
    GetVideoFileTypes(FileType, list);
    for (const QString& entry : list) {
        if (entry.startsWith(ext + QLatin1Char('=')))
            return entry;
    }
    return {};
}

QVariant Backup(const QString& ext)
{
    return QSettings(AssociationBackupFile(), QSettings::IniFormat)
        .value(ext + QStringLiteral("/QmPlayer.Back"));
}

class FileAssociationsTest : public testing::Test {
protected:
    // GIO takes only entries whose program exists: a program in a folder with a blank in its name.
    void SetUp() override
    {
        Program = Folder.path() + QStringLiteral("/qm player/QmPlayer");
        ASSERT_TRUE(QDir().mkpath(Folder.path() + QStringLiteral("/qm player")));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), Program));
    }

    QTemporaryDir Folder;
    QString Program;

    // Another video player the user had chosen for AVI files.
    void InstallOtherPlayer()
    {
        ASSERT_TRUE(QDir().mkpath(ApplicationsFolder()));
        QFile entry(ApplicationsFolder() + QStringLiteral("/otherplayer.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Other Player\nExec=true %U\n"
                    "MimeType=video/x-msvideo;\n");
        entry.close();
        GDesktopAppInfo* other = g_desktop_app_info_new("otherplayer.desktop");
        ASSERT_TRUE(other);
        ASSERT_TRUE(
            g_app_info_set_as_default_for_type(G_APP_INFO(other), "video/x-msvideo", nullptr));
        g_object_unref(other);
        ASSERT_EQ(DefaultFor("video/x-msvideo"), QStringLiteral("otherplayer.desktop"));
    }
};

} // namespace

TEST_F(FileAssociationsTest, ListsTheVideoTypesOfTheMimeDatabase)
{
    QStringList list;
    list << QStringLiteral("left over");
    GetVideoFileTypes(FileType, list);
    ASSERT_FALSE(list.contains(QStringLiteral("left over")));
    const QString avi = EntryOf(QStringLiteral("avi"));
    EXPECT_EQ(avi,
        QStringLiteral("avi=0|")
            + QMimeDatabase().mimeTypeForName(QStringLiteral("video/x-msvideo")).comment());
    EXPECT_FALSE(EntryOf(QStringLiteral("mkv")).isEmpty());
    EXPECT_TRUE(EntryOf(QStringLiteral("mp3")).isEmpty()) << "audio is not listed";
}

TEST_F(FileAssociationsTest, BindingTakesTheTypeAndUnbindingGivesThePreviousDefaultBack)
{
    InstallOtherPlayer();
    AssociateExtension(FileType, AppName, Program, QStringLiteral("avi"));
    EXPECT_EQ(DefaultFor("video/x-msvideo"), QStringLiteral("qmplayer.desktop"));
    EXPECT_TRUE(EntryOf(QStringLiteral("avi")).startsWith(QStringLiteral("avi=1|")));
    EXPECT_EQ(Backup(QStringLiteral("avi")).toString(), QStringLiteral("otherplayer.desktop"));

    // Bound already: the first backup stays.
    AssociateExtension(FileType, AppName, Program, QStringLiteral("avi"));
    EXPECT_EQ(Backup(QStringLiteral("avi")).toString(), QStringLiteral("otherplayer.desktop"));

    UnassociateExtension(FileType, AppName, QStringLiteral("avi"));
    EXPECT_EQ(DefaultFor("video/x-msvideo"), QStringLiteral("otherplayer.desktop"));
    EXPECT_TRUE(EntryOf(QStringLiteral("avi")).startsWith(QStringLiteral("avi=0|")));
    EXPECT_FALSE(Backup(QStringLiteral("avi")).isValid());

    // Without a backup nothing changes.
    UnassociateExtension(FileType, AppName, QStringLiteral("avi"));
    EXPECT_EQ(DefaultFor("video/x-msvideo"), QStringLiteral("otherplayer.desktop"));
}

TEST_F(FileAssociationsTest, TheDesktopEntryIsWrittenIntoANewFolderOnlyWhenMissing)
{
    ASSERT_FALSE(QDir(ApplicationsFolder()).exists());
    AssociateExtension(FileType, AppName, Program, QStringLiteral("mkv"));
    const QString path = ApplicationsFolder() + QStringLiteral("/qmplayer.desktop");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(DefaultFor("video/x-matroska"), QStringLiteral("qmplayer.desktop"));

    GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(path.toUtf8().constData());
    ASSERT_TRUE(entry);
    gchar** argv = nullptr;
    ASSERT_TRUE(
        g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(entry)), nullptr, &argv, nullptr));
    EXPECT_EQ(QString::fromUtf8(argv[0]), Program);
    g_strfreev(argv);
    EXPECT_EQ(QString::fromUtf8(g_app_info_get_commandline(G_APP_INFO(entry))),
        QLatin1Char('"') + Program + QStringLiteral("\" %U"));
    EXPECT_TRUE(g_app_info_supports_uris(G_APP_INFO(entry)));
    char* icon = g_desktop_app_info_get_string(entry, "Icon");
    EXPECT_STREQ(icon, "qmplayer");
    g_free(icon);
    char* types = g_desktop_app_info_get_string(entry, "MimeType");
    EXPECT_TRUE(QString::fromUtf8(types)
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("video/x-msvideo")));
    g_free(types);
    g_object_unref(entry);

    // The program has moved: the entry there is kept as it is.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    RegisterProgID(FileType, AppName, QStringLiteral("/elsewhere/QmPlayer"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);

    // There was no default before: unbinding gives the type back to the desktop's own choice.
    EXPECT_EQ(Backup(QStringLiteral("mkv")).toString(), QString());
    UnassociateExtension(FileType, AppName, QStringLiteral("mkv"));
    EXPECT_NE(DefaultFor("video/x-matroska"), QStringLiteral("qmplayer.desktop"));
    EXPECT_FALSE(Backup(QStringLiteral("mkv")).isValid());
}

TEST_F(FileAssociationsTest, AnExtensionWithoutAMimeTypeIsReported)
{
    try {
        AssociateExtension(FileType, AppName, Program, QStringLiteral("qmnosuchtype"));
        FAIL() << "no error";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("qmnosuchtype")));
    }
    EXPECT_NO_THROW(UnassociateExtension(FileType, AppName, QStringLiteral("qmnosuchtype")));
    EXPECT_FALSE(QFile::exists(AssociationBackupFile()));
}
