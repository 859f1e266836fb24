/*
 * Checks how a play list keeps its current index, refuses repeated names, and survives a trip
 * through a settings section or a separate text file. A test fills the list with AddFiles, saves
 * or loads it, then compares the names that FilesOf returns. Where a failure is expected, ErrorOf
 * turns the raised error into its message, and the list is examined afterwards to see what a
 * stopped load left in it. List and Dir belong to the test object, which GoogleTest builds anew
 * for each test, so no items or files carry over.
 */
#include "SettingsTestSupport.h"
#include "settings/PlayListSettings.h"

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class PlayListTest : public SettingsFixture {
protected:
    // Add raises on a repeated name, so the files before the repeated one stay in the list.
    static void AddFiles(TQmPlayList& list, const QStringList& files)
    {
        for (const QString& file : files) {
            auto item = std::make_unique<TQmPlayListItem>();
            item->FileName = file;
            list.Add(std::move(item));
        }
    }
    static QStringList FilesOf(const TQmPlayList& list)
    {
        QStringList files;
        for (const auto& item : list)
            files += item->FileName;
        return files;
    }
    QString WriteFile(const QByteArray& bytes)
    {
        // The name is fixed, so a second call in one test replaces the first file. Closing on
        // return flushes the bytes before the caller loads them.
        const QString path = Dir.filePath(QStringLiteral("list.qmp"));
        QFile file(path);
        // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
        // QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir Dir;
    TQmPlayList List { QmRegistryKey, QStringLiteral("PLAYLIST") };
};

TEST_F(PlayListTest, CurrListIndexReadsClampedAndClearResetsIt)
{
    // An index past the end reads as Count - 1 and a negative one as 0. The empty list tells the
    // two rules apart: -5 still reads as 0, but 0 is already past the end and reads as -1.
    const struct {
        int Stored;
        int Count;
        int Expected;
    } cases[] = { { 7, 3, 2 }, { -5, 3, 0 }, { -5, 0, 0 }, { 0, 0, -1 }, { 1, 3, 1 } };
    for (const auto& c : cases) {
        List.Clear();
        for (int i = 0; i < c.Count; ++i)
            AddFiles(List, { QStringLiteral("/v/%1.avi").arg(i) });
        List.SetCurrListIndex(c.Stored);
        EXPECT_EQ(List.CurrListIndex(), c.Expected) << c.Stored << " of " << c.Count;
    }
    // The last case left 1 stored, which would be valid in this two-item list, so reading 0 shows
    // that Clear reset it.
    List.Clear();
    AddFiles(List, { QStringLiteral("/a"), QStringLiteral("/b") });
    EXPECT_EQ(List.CurrListIndex(), 0);
}

TEST_F(PlayListTest, RepeatedFileNamesAreRefusedWithoutRegardToCase)
{
    // The second name has a letter outside ASCII, so the comparison has to fold case for Unicode
    // too.
    AddFiles(List, { QStringLiteral("C:\\A.AVI"), QStringLiteral("/Ärger.mkv") });
    EXPECT_EQ(ErrorOf([&] { AddFiles(List, { QStringLiteral("c:\\a.avi") }); }),
        QStringLiteral("Item caled \"c:\\a.avi\" already exist!"));
    EXPECT_FALSE(ErrorOf([&] { AddFiles(List, { QStringLiteral("/ärger.MKV") }); }).isEmpty());
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.IndexOf(QStringLiteral("c:\\A.avi")), 0);
    EXPECT_EQ(List.IndexOf(QStringLiteral("/ÄRGER.mkv")), 1);
    EXPECT_EQ(List.IndexOf(QStringLiteral("/other")), -1);
    // The name must be free again after Clear, so the check for repeats has to forget names
    // together with the items.
    List.Clear();
    AddFiles(List, { QStringLiteral("c:\\a.avi") });
    EXPECT_EQ(List.Count(), 1);
}

TEST_F(PlayListTest, RegistrySectionRoundTrip)
{
    // An empty list still writes its index, as -1, and no item values.
    List.Save();
    EXPECT_EQ(
        StoredNames(QStringLiteral("PLAYLIST")), QStringList { QStringLiteral("CurrListIndex") });
    EXPECT_EQ(Stored(QStringLiteral("PLAYLIST"), QStringLiteral("CurrListIndex")),
        QVariant(QStringLiteral("-1")));

    // Each of these could be misread in a settings file: a comma makes a list, a leading space may
    // be trimmed, "=" ends a name and "@" starts an encoded type. The ten names added below make
    // 14 items, keyed 0 to 13, so loading them in plain text order would put 10 before 2.
    QStringList files { QStringLiteral("/v/Tom, Jerry.avi"), QStringLiteral(" /v/a=b.avi"),
        QStringLiteral("/v/Фильм.mkv"), QStringLiteral("@Variant(x)") };
    for (int i = 0; i < 10; ++i)
        files += QStringLiteral("/v/%1.avi").arg(i);
    AddFiles(List, files);
    List.SetCurrListIndex(12);
    List.Save();
    EXPECT_EQ(Stored(QStringLiteral("PLAYLIST"), QStringLiteral("13")),
        QVariant(QStringLiteral("/v/9.avi")));

    // A second object, so that the names can come only from the store.
    TQmPlayList loaded(QmRegistryKey, QStringLiteral("PLAYLIST"));
    loaded.Load();
    EXPECT_EQ(FilesOf(loaded), files);
    EXPECT_EQ(loaded.CurrListIndex(), 12);
}

TEST_F(PlayListTest, RegistryLoadSkipsEmptyValuesAndStopsAtARepeat)
{
    // The empty value 1 is skipped, and "/B" repeats "/b" and ends the load before "/c". What was
    // read until then stays, while "/old" is gone because the load starts by emptying the list.
    WriteStore("[PLAYLIST]\n0=/a\n1=\n2=/b\n3=/B\n4=/c\nCurrListIndex=1\n");
    AddFiles(List, { QStringLiteral("/old") });
    EXPECT_EQ(ErrorOf([&] { List.Load(); }), QStringLiteral("Item caled \"/B\" already exist!"));
    EXPECT_EQ(FilesOf(List), QStringList({ QStringLiteral("/a"), QStringLiteral("/b") }));
}

TEST_F(PlayListTest, FilesAreReadLineByLine)
{
    // Items follow the order of the lines, not the numbers before "=". The line is split at its
    // first "=", so "a=b" stays whole, and a space after it remains part of the name. Empty values
    // give no item, and the last line counts without a line end.
    AddFiles(List, { QStringLiteral("/old") });
    List.LoadFromFile(WriteFile("5=C:\\a.avi\r\n"
                                "CurrListIndex=1\r\n"
                                "2=C:\\b.avi\n"
                                "just a path\r"
                                "=C:\\x.avi\n"
                                "0 = C:\\c.avi\r\n"
                                "9=C:\\a=b.avi\n"
                                "1=\n"
                                "\n"
                                "x=\xd0\xa4\xd0\xb8\xd0\xbb\xd1\x8c\xd0\xbc.avi"));
    EXPECT_EQ(FilesOf(List),
        QStringList({ QStringLiteral("C:\\a.avi"), QStringLiteral("C:\\b.avi"),
            QStringLiteral("C:\\x.avi"), QStringLiteral(" C:\\c.avi"),
            QStringLiteral("C:\\a=b.avi"), QStringLiteral("Фильм.avi") }));
    EXPECT_EQ(List.CurrListIndex(), 1);

    // The index name is matched without regard to case; otherwise "x" would become an item.
    List.LoadFromFile(WriteFile("currlistindex=x\n"));
    EXPECT_EQ(List.Count(), 0);
    // If the load kept this 5, it would read as 1 in a list of two; 0 is expected.
    List.SetCurrListIndex(5);
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, here the 0.
    List.LoadFromFile(WriteFile("\xef\xbb\xbf"
                                "0=/a\r\nCURRLISTINDEX=x\r\n1=/b\r\n"));
    EXPECT_EQ(FilesOf(List), QStringList({ QStringLiteral("/a"), QStringLiteral("/b") }));
    EXPECT_EQ(List.CurrListIndex(), 0);
}

TEST_F(PlayListTest, FilesAreWrittenInUtf8WithCrLf)
{
    AddFiles(List, { QStringLiteral("C:\\a.avi"), QStringLiteral("/v/Фильм.mkv") });
    // The expected bytes hold no index line: a file may carry CurrListIndex when read, but
    // SaveToFile does not write it.
    List.SetCurrListIndex(1);
    const QString path = Dir.filePath(QStringLiteral("out.qmp"));
    List.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        QByteArray("0=C:\\a.avi\r\n1=/v/\xd0\xa4\xd0\xb8\xd0\xbb\xd1\x8c\xd0\xbc.mkv\r\n"));
}

TEST_F(PlayListTest, FileErrors)
{
    AddFiles(List, { QStringLiteral("/old") });
    // The list is emptied even when the file cannot be opened.
    const QString missing = Dir.filePath(QStringLiteral("missing.qmp"));
    EXPECT_TRUE(ErrorOf([&] {
        List.LoadFromFile(missing);
    }).startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)));
    EXPECT_EQ(List.Count(), 0);

    // The message quotes the repeated spelling, not the one already held, and "/b" is never
    // reached.
    EXPECT_EQ(ErrorOf([&] { List.LoadFromFile(WriteFile("0=C:\\A.AVI\n1=c:\\a.avi\n2=/b\n")); }),
        QStringLiteral("Item caled \"c:\\a.avi\" already exist!"));
    EXPECT_EQ(List.Count(), 1);

    const QString uncreatable = Dir.filePath(QStringLiteral("no/such/folder/out.qmp"));
    EXPECT_TRUE(ErrorOf([&] {
        List.SaveToFile(uncreatable);
    }).startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(uncreatable)));
    EXPECT_FALSE(QFile::exists(uncreatable));
}

TEST_F(PlayListTest, OnlyPlainFilesOfAPlayListsSizeAreRead)
{
    // Exactly the limit is read whole, to its last byte.
    QByteArray limit("0=/first\n");
    // The padding is blank lines, which give no items. With 9 bytes before it and 7 after, it is
    // the limit less 16, so the last entry ends exactly on the limit and losing one byte would
    // change its name.
    const QByteArray last("1=/last");
    limit += QByteArray(MaxPlayListFileSize - limit.size() - last.size(), '\n') + last;
    const QString error = ErrorOf([&] { List.LoadFromFile(WriteFile(limit)); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(FilesOf(List), QStringList({ QStringLiteral("/first"), QStringLiteral("/last") }));

    // Sparse: nothing of it is written to disk.
    const QString huge = Dir.filePath(QStringLiteral("huge.qmp"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(MaxPlayListFileSize + 1));
    file.close();
    // Opening a pipe that has no writer normally blocks, so a loader that opened it like a plain
    // file would hang here instead of failing.
    const QString fifo = Dir.filePath(QStringLiteral("fifo.qmp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // A size check alone would not stop /dev/zero, which reports no size and never ends. "/old"
    // can be added in each round only because the failed load before it emptied the list.
    for (const QString& path : { huge, fifo, Dir.path(), QStringLiteral("/dev/zero") }) {
        AddFiles(List, { QStringLiteral("/old") });
        EXPECT_TRUE(ErrorOf([&] {
            List.LoadFromFile(path);
        }).startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(path)))
            << path.toStdString();
        EXPECT_EQ(List.Count(), 0);
    }
}

} // namespace
