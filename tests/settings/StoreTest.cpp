#include "SettingsTestSupport.h"
#include "settings/OtherSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using StoreTest = SettingsFixture;

const QString T = QStringLiteral("T");

TEST_F(StoreTest, ReadsValuesByTheEncodingRules)
{
    WriteStore("[T]\n"
               "Int=42\n"
               "Neg=-1\n"
               "Max=2147483647\n"
               "Min=-2147483648\n"
               "Big=2147483648\n"
               "Empty=\n"
               "NotNum=12abc\n"
               "Two=2\n"
               "Zero=0\n"
               "Text=C:\\\\Video\\\\clip.avi\n"
               "Nul=\"ab\\0cd\"\n");
    TQmRegIniFile store(QmRegistryKey);
    const struct {
        const char* Name;
        int Default;
        int Expected;
    } integers[] = {
        { "Int", 0, 42 },
        { "Neg", 0, -1 },
        { "Max", 0, 2147483647 },
        { "Min", 0, -2147483647 - 1 },
        { "Big", 7, 7 },
        { "Empty", 7, 7 },
        { "NotNum", 7, 7 },
        { "Missing", 7, 7 },
    };
    for (const auto& c : integers)
        EXPECT_EQ(store.ReadInteger(T, QLatin1String(c.Name), c.Default), c.Expected) << c.Name;

    const struct {
        const char* Name;
        bool Default;
        bool Expected;
    } booleans[] = {
        { "Two", false, true },
        { "Neg", false, true },
        { "Zero", true, false },
        { "NotNum", true, true },
        { "NotNum", false, false },
        { "Missing", true, true },
    };
    for (const auto& c : booleans)
        EXPECT_EQ(store.ReadBool(T, QLatin1String(c.Name), c.Default), c.Expected) << c.Name;

    const QString def = QStringLiteral("def");
    EXPECT_EQ(
        store.ReadString(T, QStringLiteral("Text"), def), QStringLiteral("C:\\Video\\clip.avi"));
    EXPECT_EQ(store.ReadString(T, QStringLiteral("Empty"), def), QString());
    EXPECT_EQ(store.ReadString(T, QStringLiteral("Nul"), def), QStringLiteral("ab"));
    EXPECT_EQ(store.ReadString(T, QStringLiteral("Missing"), def), def);
    EXPECT_EQ(store.ReadString(QStringLiteral("NoSection"), QStringLiteral("Text"), def), def);
}

TEST_F(StoreTest, AValueThatIsNotTextIsAnError)
{
    WriteStore("[T]\nList=a, b\nBytes=@ByteArray(xyz)\nSize=@Size(1 2)\n");
    TQmRegIniFile store(QmRegistryKey);
    for (const char* name : { "List", "Bytes", "Size" }) {
        EXPECT_EQ(ErrorOf([&] { store.ReadInteger(T, QLatin1String(name), 0); }),
            QStringLiteral("Invalid data type for '%1'").arg(QLatin1String(name)));
    }
}

// No stored value is decoded as a Qt type: every "@" form but "@@" (Qt's forms of its types,
// malformed ones, its form of a text with a NUL) and a list is a damaged value, reported as
// such; the section's values read before it stay, the rest of the file loads, and the next save
// writes a good file.
TEST_F(StoreTest, EveryAtFormAndAListIsADamagedValue)
{
    const char* const forms[] = {
        "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)",
        "@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xfe)",
        "@ByteArray(1)",
        "@DateTime(\\0\\0\\0\\x10\\0)",
        "@Rect(1 2 3 4)",
        "@Size(1 2)",
        "@Point(1 2)",
        "@Rect(1 2)",
        "@Invalid()",
        "@String(1)",
        "@1",
        "\"@Size(1 2)\"",
        "\\x40Size(1 2)",
        "1, 2",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        FreeSettingsObjects();
        CreateSettingsObjects();
        WriteStore(QByteArray("[PLAYER]\nAllowMultipleInstances=1\nAlwaysOnTop=") + form
            + "\nOpenFilesInFullScreen=1\nRememberPlayList=1\n"
              "[OTHER]\nVolume=73\nOld="
            + form + "\nKept=x\n");
        EXPECT_EQ(LoadAllSettings(),
            QStringList { QStringLiteral("Invalid data type for 'AlwaysOnTop'") });
        EXPECT_TRUE(PlayerSettingsObj->AllowMultipleInstances);
        EXPECT_TRUE(PlayerSettingsObj->OpenFilesInFullScreen);
        EXPECT_FALSE(PlayerSettingsObj->AlwaysOnTop);
        EXPECT_FALSE(PlayerSettingsObj->RememberPlayList);
        EXPECT_EQ(OtherSettingsObj->Volume, 73);

        EXPECT_EQ(ErrorOf([] { SaveAllSettings(); }), QString());
        EXPECT_EQ(Stored(QStringLiteral("PLAYER"), QStringLiteral("AlwaysOnTop")),
            QVariant(QStringLiteral("0")));
        EXPECT_EQ(StoredNames(QStringLiteral("OTHER")),
            QStringList(
                { QStringLiteral("Kept"), QStringLiteral("LangFile"), QStringLiteral("Volume") }));
        EXPECT_EQ(LoadAllSettings(), QStringList());
    }
}

// The file stays Qt's: what the store writes reads back through QSettings as the same texts, and
// is byte for byte what QSettings writes for them.
TEST_F(StoreTest, TheFileIsWrittenAndReadAsQtDoes)
{
    const QStringList texts = { QStringLiteral("C:\\Video\\clip.avi"), QStringLiteral(" lead"),
        QStringLiteral("trail "), QStringLiteral("a;b"), QStringLiteral("Tom, Jerry"),
        QStringLiteral("a=b"), QStringLiteral("say \"hi\""), QStringLiteral("tab\tline\nend\r"),
        QStringLiteral("\x01"
                       "1f"),
        QStringLiteral("@at"), QStringLiteral("@@two"), QStringLiteral("Déjà vu € 😀"), QString(),
        QStringLiteral("  ") };
    {
        TQmRegIniFile store(QmRegistryKey);
        for (qsizetype i = 0; i < texts.size(); ++i)
            store.WriteString(T, QStringLiteral("Value %1").arg(i), texts[i]);
        store.WriteString(QStringLiteral("Ünïcode"), QStringLiteral("x/y"), QStringLiteral("1"));
        store.UpdateFile();
    }
    const QByteArray written = StoreBytes();
    {
        QSettings qt(QStringLiteral("Tarnwick"), QStringLiteral("QmPlayer"));
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(qt.value(T + QStringLiteral("/Value %1").arg(i)), QVariant(texts[i])) << i;
        EXPECT_EQ(qt.value(QStringLiteral("Ünïcode/x/y")), QVariant(QStringLiteral("1")));
    }
    QFile::remove(QmTestEnvironment::SettingsFile());
    {
        QSettings qt(QStringLiteral("Tarnwick"), QStringLiteral("QmPlayer"));
        for (qsizetype i = 0; i < texts.size(); ++i)
            qt.setValue(T + QStringLiteral("/Value %1").arg(i), texts[i]);
        qt.setValue(QStringLiteral("Ünïcode/x/y"), QStringLiteral("1"));
    }
    EXPECT_EQ(StoreBytes(), written);
    TQmRegIniFile store(QmRegistryKey);
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(
            store.ReadString(T, QStringLiteral("Value %1").arg(i), QStringLiteral("def")), texts[i])
            << i;
}

TEST_F(StoreTest, WritesEveryValueAsText)
{
    {
        TQmRegIniFile store(QmRegistryKey);
        store.WriteInteger(T, QStringLiteral("Neg"), -1);
        store.WriteBool(T, QStringLiteral("Yes"), true);
        store.WriteBool(T, QStringLiteral("No"), false);
        store.WriteString(T, QStringLiteral("Commas"), QStringLiteral("C:\\Tom, Jerry.avi"));
        store.WriteString(T, QStringLiteral("At"), QStringLiteral("@Variant(x)"));
        store.WriteString(T, QStringLiteral("Mark"), QStringLiteral("\uFEFF@String(x)"));
        store.UpdateFile();
    }
    EXPECT_EQ(Stored(T, QStringLiteral("Neg")), QVariant(QStringLiteral("-1")));
    EXPECT_EQ(Stored(T, QStringLiteral("Yes")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(Stored(T, QStringLiteral("No")), QVariant(QStringLiteral("0")));
    // Texts that the file format would read as something else come back as the same text.
    TQmRegIniFile store(QmRegistryKey);
    EXPECT_EQ(store.ReadString(T, QStringLiteral("Commas"), QString()),
        QStringLiteral("C:\\Tom, Jerry.avi"));
    EXPECT_EQ(store.ReadString(T, QStringLiteral("At"), QString()), QStringLiteral("@Variant(x)"));
    EXPECT_EQ(
        store.ReadString(T, QStringLiteral("Mark"), QString()), QStringLiteral("\uFEFF@String(x)"));
}

TEST_F(StoreTest, ReadSectionListsNamesInNumericOrderAndEraseSectionRemovesThem)
{
    {
        TQmRegIniFile store(QmRegistryKey);
        store.WriteString(QStringLiteral("Other"), QStringLiteral("Keep"), QStringLiteral("1"));
        store.WriteString(T, QStringLiteral("CurrListIndex"), QStringLiteral("0"));
        for (int i = 11; i >= 0; --i)
            store.WriteString(T, QString::number(i), QStringLiteral("x"));
        store.WriteString(T, QStringLiteral("GRF010"), QStringLiteral("x"));
        store.WriteString(T, QStringLiteral("GRF009"), QStringLiteral("x"));
        store.UpdateFile();
    }
    TQmRegIniFile store(QmRegistryKey);
    QStringList expected;
    for (int i = 0; i <= 11; ++i)
        expected += QString::number(i);
    expected
        += { QStringLiteral("CurrListIndex"), QStringLiteral("GRF009"), QStringLiteral("GRF010") };
    EXPECT_EQ(store.ReadSection(T), expected);
    EXPECT_TRUE(store.ReadSection(QStringLiteral("Missing")).isEmpty());

    store.EraseSection(T);
    store.UpdateFile();
    EXPECT_TRUE(StoredNames(T).isEmpty());
    EXPECT_EQ(StoredNames(QStringLiteral("Other")), QStringList { QStringLiteral("Keep") });
}

// Lets files of this process grow to at most limit bytes, as a full disk would.
class DiskFull {
public:
    explicit DiskFull(qint64 limit)
    {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = Old;
        full.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Old {};
    void (*OldHandler)(int) = nullptr;
};

// A save that cannot write the file reports the error and leaves the previous file as it was.
TEST_F(StoreTest, AFailedSaveKeepsThePreviousFile)
{
    OtherSettingsObj->LangFile = QStringLiteral("German.lng");
    OtherSettingsObj->Save();
    const QByteArray before = StoreBytes();
    ASSERT_FALSE(before.isEmpty());

    QString setDataError;
    QString createKeyError;
    {
        DiskFull full(before.size() + 16);
        OtherSettingsObj->LangFile = QString(5000, u'x');
        setDataError = ErrorOf([] { OtherSettingsObj->Save(); });
        auto item = std::make_unique<TQmPlayListItem>();
        item->FileName = QString(5000, u'y');
        PlayListStore->Add(std::move(item));
        createKeyError = ErrorOf([] { PlayListStore->Save(); });
    }
    EXPECT_EQ(setDataError, QStringLiteral("Failed to set data for 'Volume'"));
    EXPECT_EQ(createKeyError,
        QStringLiteral("Failed to create key Software\\Tarnwick\\QmPlayer\\PLAYLIST"));
    EXPECT_EQ(StoreBytes(), before);
}

// A disk that fills up in the last part of the file: the error of the last write must not be
// lost, and no temporary file stays behind.
TEST_F(StoreTest, ASaveCutShortByAFullDiskKeepsThePreviousFile)
{
    OtherSettingsObj->LangFile = QString(3000, u'a');
    OtherSettingsObj->Save();
    const QByteArray before = StoreBytes();
    QString error;
    {
        DiskFull full(before.size() + 200);
        OtherSettingsObj->LangFile = QString(6000, u'x');
        error = ErrorOf([] { OtherSettingsObj->Save(); });
    }
    EXPECT_EQ(error, QStringLiteral("Failed to set data for 'Volume'"));
    EXPECT_EQ(StoreBytes(), before);
    const QString folder = QFileInfo(QmTestEnvironment::SettingsFile()).path();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
        QStringList({ QStringLiteral("QmPlayer.conf"), QStringLiteral("QmPlayer.conf.previous") }));
}

// The same for a play-list file that does not fit: an error, and no file cut short.
TEST_F(StoreTest, APlayListFileThatDoesNotFitIsNotWritten)
{
    const QString folder = QFileInfo(QmTestEnvironment::SettingsFile()).path();
    QDir().mkpath(folder);
    const QString fileName = QDir(folder).filePath(QStringLiteral("l.qmp"));
    TQmPlayList list(QmRegistryKey, QStringLiteral("PLAYLIST"));
    for (int i = 0; i < 100; ++i) {
        auto item = std::make_unique<TQmPlayListItem>();
        item->FileName = QStringLiteral("/videos/clip%1.avi").arg(i);
        list.Add(std::move(item));
    }
    QString error;
    {
        DiskFull full(1000);
        error = ErrorOf([&] { list.SaveToFile(fileName); });
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"%1\".").arg(fileName)))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(fileName));
}

// A file cut short (by a full disk under an earlier version, a crash of the file system) is read
// from the backup the save before left, and the next save does not keep it as the backup.
TEST_F(StoreTest, AFileCutShortIsReadFromItsBackup)
{
    for (const bool nul : { false, true }) {
        SCOPED_TRACE(nul ? "holding a NUL" : "cut in its last line");
        QFile::remove(QmTestEnvironment::SettingsFile());
        OtherSettingsObj->Volume = 11;
        OtherSettingsObj->Save();
        const QByteArray good = StoreBytes();
        // A private file has a private backup.
        QFile::setPermissions(
            QmTestEnvironment::SettingsFile(), QFile::ReadOwner | QFile::WriteOwner);
        OtherSettingsObj->Volume = 22;
        OtherSettingsObj->Save();
        const QByteArray newer = StoreBytes();
        ASSERT_TRUE(newer.endsWith("Volume=22\n"));
        QFile file(QmTestEnvironment::SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        if (nul) {
            file.seek(newer.size() - 3);
            file.write(QByteArray(3, '\0'));
        } else {
            file.resize(newer.size() - 3);
        }
        file.close();

        OtherSettingsObj->Volume = 0;
        OtherSettingsObj->Load();
        EXPECT_EQ(OtherSettingsObj->Volume, 11);
        OtherSettingsObj->Volume = 33;
        OtherSettingsObj->Save();
        EXPECT_TRUE(StoreBytes().endsWith("Volume=33\n"));
        QFile backup(QmTestEnvironment::SettingsFile() + QStringLiteral(".previous"));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), good);
        EXPECT_EQ(backup.permissions(), QFile::permissions(QmTestEnvironment::SettingsFile()));
    }
}

// A settings file behind a symbolic link (a dotfile manager's): saves replace the link's
// target and keep the link, also when a full disk stops one.
TEST_F(StoreTest, ASettingsFileBehindASymbolicLinkIsSavedThroughIt)
{
    const QString link = QmTestEnvironment::SettingsFile();
    const QString target
        = QDir::cleanPath(QFileInfo(link).path() + QStringLiteral("/../dotfiles/QmPlayer.conf"));
    QDir().mkpath(QFileInfo(link).path());
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(target, link));
    const auto targetBytes = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    OtherSettingsObj->LangFile = QString(3000, u'a');
    OtherSettingsObj->Save();
    const QByteArray before = targetBytes();
    EXPECT_TRUE(before.contains("LangFile=aaa"));
    QString error;
    {
        DiskFull full(before.size() + 200);
        OtherSettingsObj->LangFile = QString(6000, u'x');
        error = ErrorOf([] { OtherSettingsObj->Save(); });
    }
    EXPECT_EQ(error, QStringLiteral("Failed to set data for 'Volume'"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(targetBytes(), before);

    OtherSettingsObj->LangFile = QStringLiteral("German.lng");
    OtherSettingsObj->Save();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(targetBytes().contains("LangFile=German.lng\n"));
    OtherSettingsObj->Load();
    EXPECT_EQ(OtherSettingsObj->LangFile, QStringLiteral("German.lng"));
    QFile::remove(link);
}

// A file with a broken line is read as far as it goes, and saving rewrites it whole.
TEST_F(StoreTest, AFileWithSyntaxErrorsIsReadAndRepairedBySaving)
{
    WriteStore("[PLAYER\nAllowMultipleInstances=1\n[OTHER]\nVolume=3\n");
    OtherSettingsObj->Load();
    EXPECT_EQ(OtherSettingsObj->Volume, 3);
    OtherSettingsObj->LangFile = QStringLiteral("German.lng");
    EXPECT_EQ(ErrorOf([] { OtherSettingsObj->Save(); }), QString());

    QSettings repaired(QStringLiteral("Tarnwick"), QStringLiteral("QmPlayer"));
    EXPECT_EQ(repaired.status(), QSettings::NoError);
    EXPECT_EQ(
        repaired.value(QStringLiteral("OTHER/LangFile")), QVariant(QStringLiteral("German.lng")));
    EXPECT_EQ(repaired.value(QStringLiteral("OTHER/Volume")), QVariant(QStringLiteral("3")));
}

// Qt reads a value under a section without a name as one of its own, but writes it as a value of
// [General], where a value of the same name leaves one line for the two: the check that the new
// file is whole must not count it twice, or no save would ever succeed again.
TEST_F(StoreTest, ValuesUnderASectionWithoutANameDoNotStopTheSave)
{
    for (const char* file : { "0=general\n[]\n0=unnamed\n[OTHER]\nVolume=3\n",
             "[/OTHER]\nVolume=2\n[OTHER]\nVolume=3\n",
             "[]\n0=unnamed\n[General]\n0=general\n[OTHER]\nVolume=3\n" }) {
        SCOPED_TRACE(file);
        WriteStore(file);
        OtherSettingsObj->Load();
        OtherSettingsObj->LangFile = QStringLiteral("German.lng");
        EXPECT_EQ(ErrorOf([] { OtherSettingsObj->Save(); }), QString());

        QSettings saved(QStringLiteral("Tarnwick"), QStringLiteral("QmPlayer"));
        EXPECT_EQ(
            saved.value(QStringLiteral("OTHER/LangFile")), QVariant(QStringLiteral("German.lng")));
        EXPECT_EQ(saved.value(QStringLiteral("OTHER/Volume")), QVariant(QStringLiteral("3")));
    }
}

// The syntax error must not hide a failure to write.
TEST_F(StoreTest, AFailedSaveOfAFileWithSyntaxErrorsIsReported)
{
    WriteStore("[PLAYER\nAllowMultipleInstances=1\n[OTHER]\nVolume=3\n");
    const QByteArray before = StoreBytes();
    OtherSettingsObj->LangFile = QString(5000, u'x');
    DiskFull full(before.size());
    EXPECT_EQ(ErrorOf([] { OtherSettingsObj->Save(); }),
        QStringLiteral("Failed to set data for 'Volume'"));
    EXPECT_EQ(StoreBytes(), before);
}

TEST_F(StoreTest, ASaveIntoAReadOnlyFolderKeepsThePreviousFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    OtherSettingsObj->Save();
    const QByteArray before = StoreBytes();
    const QString folder = QFileInfo(QmTestEnvironment::SettingsFile()).path();
    const auto permissions = QFile::permissions(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

    OtherSettingsObj->Volume = 77;
    const QString error = ErrorOf([] { OtherSettingsObj->Save(); });

    QFile::setPermissions(folder, permissions);
    EXPECT_EQ(error, QStringLiteral("Failed to set data for 'Volume'"));
    EXPECT_EQ(StoreBytes(), before);
}

} // namespace
