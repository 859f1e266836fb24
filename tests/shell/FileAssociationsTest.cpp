// File associations in a private XDG home: one row per video MIME type of the shared MIME
// database, binding a type to the player in the user's mimeapps.list with the type's own lines
// kept and put back exactly, all changes written or none, and the player's desktop entry.

#include "i18n/QmError.h"
#include "shell/QmFileAssociations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <gtest/gtest.h>

namespace {

const QString FileType = QStringLiteral("QmPlayer.File");
const QString AppName = QStringLiteral("QmPlayer");

// The variable is read at each call and must be set: without it the folder would be /applications
// at the root.
QString ApplicationsFolder()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications");
}

// Gives an empty string when the type has no default. The id belongs to the GAppInfo, so it is
// copied into a QString before the reference is dropped. FALSE also admits programs that take only
// file paths, not URIs.
QString DefaultFor(const char* mimeType)
{
    GAppInfo* app = g_app_info_get_default_for_type(mimeType, FALSE);
    const QString id = app ? QString::fromUtf8(g_app_info_get_id(app)) : QString();
    if (app)
        g_object_unref(app);
    return id;
}

// GIO learns of a changed file through a monitor on its own thread, a moment later.
QString DefaultSoonFor(const char* mimeType, const QString& expected)
{
    // Polls every 20 ms for up to five seconds. On a timeout the last id seen is returned, so the
    // caller's comparison fails with the actual default in its message.
    QDeadlineTimer deadline(5000);
    QString id = DefaultFor(mimeType);
    while (id != expected && !deadline.hasExpired()) {
        QThread::msleep(20);
        id = DefaultFor(mimeType);
    }
    return id;
}

// The entry GetVideoFileTypes gives for the type that has ext; empty when none.
QString EntryOf(const QString& ext)
{
    QStringList list;
    GetVideoFileTypes(FileType, list);
    for (const QString& entry : list) {
        // An entry reads like "avi divx=0|comment": the extensions parted by blanks, then 1 when
        // the type is bound to the player or 0 when not, then the type's description. The part
        // before the equals sign is split, since a plain text search for mpe would also hit mpeg.
        if (entry.section(QLatin1Char('='), 0, 0).split(QLatin1Char(' ')).contains(ext))
            return entry;
    }
    return {};
}

// A missing file and an empty one both give empty bytes, so tests that care about the difference
// ask QFile::exists.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cuts the last part off the path to get the folder, /a/b from /a/b/c.list, and creates it with
// its parents. An existing file is replaced as a whole. The ASSERT needs a void function and
// leaves only this helper, not the test that called it.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The type's raw line in a group of mimeapps.list; "-" when it has none.
QByteArray Line(const char* group, const char* type)
{
    // A missing file, group or key all end as "-", which keeps them apart from a line that is
    // there but empty. g_key_file_get_value returns the value without undoing escapes or splitting
    // the list, so a final semicolon counts in comparisons. The returned string is the caller's to
    // free.
    GKeyFile* keys = g_key_file_new();
    QByteArray line("-");
    if (g_key_file_load_from_file(
            keys, QFile::encodeName(MimeAppsFile()).constData(), G_KEY_FILE_NONE, nullptr)) {
        if (char* value = g_key_file_get_value(keys, group, type, nullptr)) {
            line = value;
            g_free(value);
        }
    }
    g_key_file_unref(keys);
    return line;
}

// Each call uses a fresh object, because the constructor already looks at mimeapps.list and throws
// when that is no key file, and Commit then writes the changes. A reused object could work from
// lines that a test has since overwritten.
void Associate(const QString& ext, const QString& program)
{
    TQmAssociationChanges changes;
    changes.AssociateExtension(FileType, AppName, program, ext);
    changes.Commit();
}

void Unassociate(const QString& ext)
{
    TQmAssociationChanges changes;
    changes.UnassociateExtension(FileType, AppName, ext);
    changes.Commit();
}

class FileAssociationsTest : public testing::Test {
protected:
    // GIO takes only entries whose program exists: a program in a folder with a blank in its name.
    void SetUp() override
    {
        Program = Folder.path() + QStringLiteral("/qm player/QmPlayer");
        ASSERT_TRUE(QDir().mkpath(Folder.path() + QStringLiteral("/qm player")));
        // QFile::copy carries the permissions over, so the copy is executable, as GIO demands of
        // an entry's program.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), Program));
    }

    // Another video player the user has.
    static void InstallOtherPlayer()
    {
        // The file name is the id by which GIO and mimeapps.list know the entry, so tests refer to
        // it as otherplayer.desktop. Its Exec names true, which GIO finds on PATH.
        Write(ApplicationsFolder() + QStringLiteral("/otherplayer.desktop"),
            "[Desktop Entry]\nType=Application\nName=Other Player\nExec=true %U\n"
            "MimeType=video/x-msvideo;video/x-matroska;video/mpeg;\n");
    }

    // gtest builds the fixture anew for each test, so the folder and the program path in it differ
    // from test to test, and the folder is deleted with its contents at the end.
    QTemporaryDir Folder;
    QString Program;
};

} // namespace

TEST_F(FileAssociationsTest, ListsOneRowPerVideoMimeType)
{
    QStringList list;
    // The leftover entry shows that GetVideoFileTypes replaces the contents of the list instead of
    // adding to them.
    list << QStringLiteral("left over");
    GetVideoFileTypes(FileType, list);
    ASSERT_FALSE(list.contains(QStringLiteral("left over")));
    const QString avi = EntryOf(QStringLiteral("avi"));
    EXPECT_TRUE(avi.endsWith(QStringLiteral("=0|")
        + QMimeDatabase().mimeTypeForName(QStringLiteral("video/x-msvideo")).comment()))
        << avi.toStdString();
    EXPECT_FALSE(EntryOf(QStringLiteral("mkv")).isEmpty());
    EXPECT_TRUE(EntryOf(QStringLiteral("mp3")).isEmpty()) << "audio is not listed";
    // The extensions of one type share its row, and no extension has two rows.
    const QString mpeg = EntryOf(QStringLiteral("mpeg"));
    EXPECT_EQ(EntryOf(QStringLiteral("mpg")), mpeg);
    const QStringList mpegExts = mpeg.section(QLatin1Char('='), 0, 0).split(QLatin1Char(' '));
    EXPECT_TRUE(
        mpegExts.contains(QStringLiteral("mpe")) && mpegExts.contains(QStringLiteral("vob")))
        << mpeg.toStdString();
    QStringList seen;
    for (const QString& entry : list) {
        for (const QString& ext : entry.section(QLatin1Char('='), 0, 0).split(QLatin1Char(' '))) {
            EXPECT_FALSE(seen.contains(ext)) << ext.toStdString();
            seen << ext;
        }
    }
}

TEST_F(FileAssociationsTest, UnbindingPutsBackTheTypesExactLines)
{
    InstallOtherPlayer();
    struct TCase {
        const char* Ext;
        const char* Type;
        QByteArray Default, Added, Removed; // "-": no line
    };
    // The three types cover the cases that must be told apart when lines are put back: avi has a
    // line in all three groups, and the player itself is among its removed ones; mkv has no
    // default; mpg has no line anywhere.
    const TCase cases[] = {
        { "avi", "video/x-msvideo", "otherplayer.desktop;", "otherplayer.desktop;b.desktop;",
            "org.tarnwick.QmPlayer.desktop;c.desktop;" },
        { "mkv", "video/x-matroska", "-", "otherplayer.desktop;", "c.desktop;" },
        { "mpg", "video/mpeg", "-", "-", "-" },
    };
    // Builds the file group by group; the first letter of the group name picks the matching column
    // of the case. Each group also gets a comment and an image/png line, which belong to none of
    // the types bound here and so must survive.
    QByteArray lines;
    for (const char* group :
        { "Default Applications", "Added Associations", "Removed Associations" }) {
        lines += QByteArray("[") + group + "]\n# the user's own\nimage/png=viewer.desktop;\n";
        for (const TCase& c : cases) {
            const QByteArray& line = group[0] == 'D' ? c.Default
                : group[0] == 'A'                    ? c.Added
                                                     : c.Removed;
            if (line != "-")
                lines += QByteArray(c.Type) + '=' + line + '\n';
        }
        lines += '\n';
    }
    Write(MimeAppsFile(), lines);

    for (const TCase& c : cases) {
        const QString ext = QString::fromLatin1(c.Ext);
        Associate(ext, Program);
        // Binding replaces the default with the bare id, puts the player at the end of the added
        // list and takes it off the removed list. For avi the added line ends as otherplayer, b
        // and the player, in that order.
        EXPECT_EQ(Line("Default Applications", c.Type), "org.tarnwick.QmPlayer.desktop") << c.Type;
        EXPECT_TRUE(Line("Added Associations", c.Type).endsWith("org.tarnwick.QmPlayer.desktop;"))
            << c.Type;
        EXPECT_FALSE(Line("Removed Associations", c.Type).contains("QmPlayer")) << c.Type;
        EXPECT_EQ(DefaultSoonFor(c.Type, QStringLiteral("org.tarnwick.QmPlayer.desktop")),
            QStringLiteral("org.tarnwick.QmPlayer.desktop"))
            << c.Type;
    }
    EXPECT_TRUE(EntryOf(QStringLiteral("avi")).contains(QStringLiteral("=1|")));

    // Bound already, through another extension of the type: the kept lines stay the first ones.
    Associate(QStringLiteral("divx"), Program);

    // The lines must match to the byte, and "-" means that the key is gone again, as for all three
    // of mpg. Had the divx binding kept the lines it found, avi would get the player back here
    // instead of otherplayer.desktop.
    for (const TCase& c : cases) {
        Unassociate(QString::fromLatin1(c.Ext));
        EXPECT_EQ(Line("Default Applications", c.Type), c.Default) << c.Type;
        EXPECT_EQ(Line("Added Associations", c.Type), c.Added) << c.Type;
        EXPECT_EQ(Line("Removed Associations", c.Type), c.Removed) << c.Type;
    }
    EXPECT_EQ(DefaultSoonFor("video/x-msvideo", QStringLiteral("otherplayer.desktop")),
        QStringLiteral("otherplayer.desktop"));
    const QByteArray after = Contents(MimeAppsFile());
    EXPECT_TRUE(after.contains("# the user's own")) << after.constData();
    EXPECT_EQ(Line("Removed Associations", "image/png"), "viewer.desktop;");

    // Without kept lines nothing changes.
    Unassociate(QStringLiteral("avi"));
    EXPECT_EQ(Contents(MimeAppsFile()), after);
}

TEST_F(FileAssociationsTest, ADefaultTheUserChoseSinceBindingStays)
{
    InstallOtherPlayer();
    Associate(QStringLiteral("avi"), Program);
    Write(MimeAppsFile(),
        "[Default Applications]\nvideo/x-msvideo=otherplayer.desktop;\n"
        "[Added Associations]\n"
        "video/x-msvideo=org.tarnwick.QmPlayer.desktop;otherplayer.desktop;\n");
    // The default is no longer the player's, so unbinding leaves both lines alone: even the
    // player's id stays in the added list.
    Unassociate(QStringLiteral("avi"));
    EXPECT_EQ(Line("Default Applications", "video/x-msvideo"), "otherplayer.desktop;");
    EXPECT_EQ(Line("Added Associations", "video/x-msvideo"),
        "org.tarnwick.QmPlayer.desktop;otherplayer.desktop;");
    // The kept lines are gone with the binding: binding anew keeps the lines of now.
    Associate(QStringLiteral("avi"), Program);
    // The second binding found otherplayer.desktop as the default, so that is what returns. Lines
    // still kept from the first binding would have come back in its place.
    Unassociate(QStringLiteral("avi"));
    EXPECT_EQ(Line("Default Applications", "video/x-msvideo"), "otherplayer.desktop;");
}

TEST_F(FileAssociationsTest, ATypeAnEarlierVersionTookGetsItsDefaultBack)
{
    // Earlier versions kept the default before, per extension, in a file of their own.
    const QString legacy = AssociationBackupFile().section(QLatin1Char('/'), 0, -2)
        + QStringLiteral("/QmPlayer-associations.conf");
    // avi and divx are extensions of one type, so unbinding avi has to clear both sections, which
    // the last check of this test confirms. The empty value for mkv means that there was no
    // default before, so its default line is to be removed, not set to an empty id.
    Write(legacy,
        "[avi]\nQmPlayer.Back=otherplayer.desktop\n[divx]\nQmPlayer.Back=otherplayer.desktop\n"
        "[mkv]\nQmPlayer.Back=\n");
    Write(MimeAppsFile(),
        "[Default Applications]\nvideo/x-msvideo=qmplayer.desktop\n"
        "video/x-matroska=qmplayer.desktop\n"
        "[Added Associations]\nvideo/x-msvideo=qmplayer.desktop;\n"
        "video/x-matroska=b.desktop;qmplayer.desktop;\n");
    Unassociate(QStringLiteral("avi"));
    Unassociate(QStringLiteral("mkv"));
    EXPECT_EQ(Line("Default Applications", "video/x-msvideo"), "otherplayer.desktop");
    // This file holds only the earlier default, not the added list, so the player's id is taken
    // out of the present one. The avi list held nothing else and its line goes; mkv keeps
    // b.desktop.
    EXPECT_EQ(Line("Added Associations", "video/x-msvideo"), "-");
    EXPECT_EQ(Line("Default Applications", "video/x-matroska"), "-");
    EXPECT_EQ(Line("Added Associations", "video/x-matroska"), "b.desktop;");
    EXPECT_FALSE(Contents(legacy).contains("Back")) << Contents(legacy).constData();
}

TEST_F(FileAssociationsTest, ATypeBoundToTheEarlierEntryIsThePlayers)
{
    // Earlier versions named their entry qmplayer.desktop; users' files still name it.
    InstallOtherPlayer();
    // GIO ignores an entry whose program does not exist, so this one starts the fixture's copy;
    // without it qmplayer.desktop would not be reported as the default below.
    Write(ApplicationsFolder() + QStringLiteral("/qmplayer.desktop"),
        "[Desktop Entry]\nType=Application\nName=QmPlayer\nExec=\"" + Program.toUtf8()
            + "\" %U\nMimeType=video/x-msvideo;\n");
    // The kept lines are grouped by type: Taken names the entry that took it, and each other key
    // is the line as it was before. No key for Added Associations means that there was no such
    // line, so after unbinding the whole added line must be gone, otherplayer.desktop included.
    const QByteArray kept = "[video/x-msvideo]\nTaken=qmplayer.desktop\n"
                            "Default Applications=otherplayer.desktop;\n";
    const QByteArray taken = "[Default Applications]\nvideo/x-msvideo=qmplayer.desktop;\n"
                             "[Added Associations]\n"
                             "video/x-msvideo=otherplayer.desktop;qmplayer.desktop;\n";
    // Unbinding straight from the earlier entry and unbinding after a move to the present one must
    // end alike. Both files are written anew for each pass, since the pass before has changed
    // them.
    for (const bool bindFirst : { false, true }) {
        Write(AssociationBackupFile(), kept);
        Write(MimeAppsFile(), taken);
        // Waits until GIO has noticed the rewritten file; in the second pass it may still hold the
        // default the first one left.
        ASSERT_EQ(DefaultSoonFor("video/x-msvideo", QStringLiteral("qmplayer.desktop")),
            QStringLiteral("qmplayer.desktop"));
        EXPECT_TRUE(EntryOf(QStringLiteral("avi")).contains(QStringLiteral("=1|")));
        if (bindFirst) {
            // Binding moves the type to the player's entry; the lines from before it stay kept.
            Associate(QStringLiteral("avi"), Program);
            EXPECT_EQ(
                Line("Default Applications", "video/x-msvideo"), "org.tarnwick.QmPlayer.desktop");
            EXPECT_EQ(Contents(AssociationBackupFile()), kept);
        }
        Unassociate(QStringLiteral("avi"));
        EXPECT_EQ(Line("Default Applications", "video/x-msvideo"), "otherplayer.desktop;")
            << bindFirst;
        EXPECT_EQ(Line("Added Associations", "video/x-msvideo"), "-") << bindFirst;
    }
}

TEST_F(FileAssociationsTest, AllChangesAreWrittenOrNone)
{
    const QByteArray before = "[Default Applications]\nvideo/x-msvideo=otherplayer.desktop;\n";
    Write(MimeAppsFile(), before);
    // The kept lines cannot be written: their folder is a file.
    const QString folder = AssociationBackupFile().section(QLatin1Char('/'), 0, -2);
    // removeRecursively also succeeds when the folder is not there. A file in its place stops the
    // write even for a user whom folder permissions would not stop.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    Write(folder, "in the way");
    TQmAssociationChanges changes;
    changes.AssociateExtension(FileType, AppName, Program, QStringLiteral("avi"));
    changes.AssociateExtension(FileType, AppName, Program, QStringLiteral("mkv"));
    try {
        // The error must name the file that could not be written. Without its kept lines a binding
        // could not be undone later, so mimeapps.list must stay as it was for both types, not just
        // for one.
        changes.Commit();
        FAIL() << "no error";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message.contains(AssociationBackupFile())) << e.Message.toStdString();
    }
    EXPECT_EQ(Contents(MimeAppsFile()), before);

    // A mimeapps.list that is no key file is never overwritten.
    QFile::remove(folder);
    // With the obstacle removed, the error expected next can come only from the content of
    // mimeapps.list. It is raised by the constructor, before any change is asked for.
    Write(MimeAppsFile(), "no group\n");
    EXPECT_THROW(TQmAssociationChanges(), EQmError);
    EXPECT_EQ(Contents(MimeAppsFile()), QByteArray("no group\n"));
}

TEST_F(FileAssociationsTest, TheDesktopEntryFollowsTheProgram)
{
    ASSERT_FALSE(QDir(ApplicationsFolder()).exists());
    // Written where the program was once; that program is gone.
    RegisterProgID(FileType, AppName, QStringLiteral("/elsewhere/QmPlayer"));
    const QString path = ApplicationsFolder() + QStringLiteral("/org.tarnwick.QmPlayer.desktop");
    ASSERT_TRUE(QFile::exists(path));

    // Binding rewrites it for this program, at once.
    QElapsedTimer took;
    took.start();
    Associate(QStringLiteral("mkv"), Program);
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(DefaultSoonFor("video/x-matroska", QStringLiteral("org.tarnwick.QmPlayer.desktop")),
        QStringLiteral("org.tarnwick.QmPlayer.desktop"));

    // GIO returns null for an entry whose program cannot be found, so this already fails if the
    // entry still names the program under /elsewhere.
    GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(path.toUtf8().constData());
    ASSERT_TRUE(entry);
    gchar** argv = nullptr;
    ASSERT_TRUE(
        g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(entry)), nullptr, &argv, nullptr));
    // The program's folder has a blank in its name, so the path comes back as one argument only if
    // the Exec line quotes it. The %U after it stands for a list of URIs, which is why the entry
    // counts as supporting them.
    EXPECT_EQ(QString::fromUtf8(argv[0]), Program);
    g_strfreev(argv);
    EXPECT_EQ(QString::fromUtf8(g_app_info_get_commandline(G_APP_INFO(entry))),
        QLatin1Char('"') + Program + QStringLiteral("\" %U"));
    EXPECT_TRUE(g_app_info_supports_uris(G_APP_INFO(entry)));
    char* icon = g_desktop_app_info_get_string(entry, "Icon");
    EXPECT_STREQ(icon, "org.tarnwick.QmPlayer");
    g_free(icon);
    // Only mkv was bound, yet the avi type is listed too: the entry names the types the player can
    // open, not those bound to it.
    char* types = g_desktop_app_info_get_string(entry, "MimeType");
    EXPECT_TRUE(QString::fromUtf8(types)
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("video/x-msvideo")));
    g_free(types);
    g_object_unref(entry);

    // An entry that starts this program is left as it is.
    const QByteArray written = Contents(path);
    // The extra line serves as a marker that would be lost if the entry were written again.
    Write(path, written + "X-Hand-Edited=true\n");
    RegisterProgID(FileType, AppName, Program);
    EXPECT_EQ(Contents(path), written + "X-Hand-Edited=true\n");

    // So is the installed entry, which names the program for PATH to find.
    ASSERT_TRUE(QFile::remove(path));
    // Takes the first folder of the colon-separated list, /a from /a:/b, which has to be writable
    // for this test.
    const QString system = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).section(u':', 0, 0)
        + QStringLiteral("/applications/org.tarnwick.QmPlayer.desktop");
    Write(system, "[Desktop Entry]\nType=Application\nName=QmPlayer\nExec=QmPlayer %U\n");
    const QByteArray searched = qgetenv("PATH");
    // Puts the folder of the program in front of PATH, so that the bare QmPlayer in the installed
    // entry resolves to Program itself. The old PATH is put back before the check, whatever its
    // outcome, so later tests search as before.
    qputenv("PATH", QFile::encodeName(Folder.path() + QStringLiteral("/qm player:")) + searched);
    RegisterProgID(FileType, AppName, Program);
    qputenv("PATH", searched);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FileAssociationsTest, APathWithAControlCharacterIsRefused)
{
    // A newline in the path would end the Exec line, and the rest would be read as a line of its
    // own. Such a path must therefore be refused before anything is written, as the two checks
    // after the loop confirm.
    for (const char* tail : { "\nExec=/tmp/evil", "\r", "\t", "\x1b" }) {
        const QString program = Program + QString::fromLatin1(tail);
        EXPECT_THROW(RegisterProgID(FileType, AppName, program), EQmError);
        EXPECT_THROW(Associate(QStringLiteral("avi"), program), EQmError);
    }
    EXPECT_FALSE(QDir(ApplicationsFolder()).exists());
    EXPECT_FALSE(QFile::exists(MimeAppsFile()));

    // Characters the Exec line quotes come back as they were (GIO checks the program of an
    // entry with a "%" wrongly, so the entry is read as a key file).
    const QString odd = Folder.path() + QStringLiteral("/a \"b\" $c `d` \\e 100%");
    RegisterProgID(FileType, AppName, odd);
    GKeyFile* entry = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(entry,
        QFile::encodeName(ApplicationsFolder() + QStringLiteral("/org.tarnwick.QmPlayer.desktop"))
            .constData(),
        G_KEY_FILE_NONE, nullptr));
    // The path is unwrapped in the reverse order of its writing: the key file undoes its own
    // escapes, then the shell parser removes the quotes and the backslashes inside them. The
    // parser knows nothing of field codes, so the final 100% is still 100%% and is turned back by
    // the replace.
    char* exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", nullptr);
    gchar** argv = nullptr;
    ASSERT_TRUE(exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr));
    EXPECT_EQ(QString::fromUtf8(argv[0]).replace(QStringLiteral("%%"), QStringLiteral("%")), odd);
    EXPECT_EQ(argv[1], std::string("%U"));
    // The argument array ends with a null pointer, so the blanks in the path have not split it
    // into further arguments.
    EXPECT_EQ(argv[2], nullptr);
    g_strfreev(argv);
    g_free(exec);
    g_key_file_unref(entry);
}

TEST_F(FileAssociationsTest, AnExtensionWithoutAMimeTypeIsReported)
{
    TQmAssociationChanges changes;
    try {
        changes.AssociateExtension(FileType, AppName, Program, QStringLiteral("qmnosuchtype"));
        FAIL() << "no error";
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("qmnosuchtype")));
    }
    // Unbinding an unknown extension is no error, unlike binding one, as there is nothing to put
    // back. The same object is used on after the exception: the failed call has left no change in
    // it, so Commit creates neither file.
    EXPECT_NO_THROW(
        changes.UnassociateExtension(FileType, AppName, QStringLiteral("qmnosuchtype")));
    changes.Commit();
    EXPECT_FALSE(QFile::exists(AssociationBackupFile()));
    EXPECT_FALSE(QFile::exists(MimeAppsFile()));
}
