/*
 * Checks how the profile reader turns the bytes of a language file into values: which lines count
 * as entries, how names are matched, which quotes and blanks are removed, where long values are
 * cut and how the code page is chosen. The tests write raw bytes with Write(), open a
 * TQmProfileFile on the returned path and compare what ReadString gives for a section, a key and a
 * default. The bytes are spelled out in the source, since line ends and encodings are part of what
 * is tested.
 */
#include "i18n/QmProfileFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProfileFileTest : public testing::Test {
protected:
    // Replaces test.lng on each call and returns its path. The file object goes out of scope on
    // return, which flushes and closes it before the caller opens the path for reading.
    QString Write(const QByteArray& bytes)
    {
        const QString path = Dir.filePath(QStringLiteral("test.lng"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir Dir;
};

// Stands for "not found". It differs from an empty text, so an entry with an empty value can be
// told from a missing one, and it has no trailing blank that the reader would cut.
const QString Def = QStringLiteral("<default>");

// The line ends are mixed on purpose: CR LF, LF and a lone CR all end a line. "[ strings ]"
// continues "[Strings]", so Later is found there, but the first Plain and the first Twice win over
// their repeats. Quotes go only as a matching outer pair, so "open' and a single quote character
// stay. A line without an equals sign is no entry, while Split is cut at its first one and keeps
// "a=b".
TEST_F(ProfileFileTest, ReadsEntriesByTheProfileRules)
{
    const TQmProfileFile ini(Write("; comment line\r\n"
                                   "Orphan=before any section\r\n"
                                   "[Strings]\r\n"
                                   "  Plain  =  some text  \r\n"
                                   "Quoted=\"  kept blanks  \"\n"
                                   "Single='single'\r"
                                   "Mismatched=\"open'\n"
                                   "Inner=a \"b\" c\n"
                                   "OneQuote=\"\n"
                                   "Twice=first\n"
                                   "TWICE=second\n"
                                   "Empty=\n"
                                   "EmptyQuotes=\"\"\n"
                                   "NoEquals\n"
                                   "Split=a=b\n"
                                   "[ strings ]\n"
                                   "Later=later\n"
                                   "Plain=ignored\n"
                                   "[Other]\n"
                                   "Key=other\n"));
    const struct {
        const char* Section;
        const char* Key;
        QString Expected;
    } cases[] = {
        { "Strings", "Plain", QStringLiteral("some text") },
        { "STRINGS", "pLAIN", QStringLiteral("some text") },
        { "Strings", "Quoted", QStringLiteral("  kept blanks  ") },
        { "Strings", "Single", QStringLiteral("single") },
        { "Strings", "Mismatched", QStringLiteral("\"open'") },
        { "Strings", "Inner", QStringLiteral("a \"b\" c") },
        { "Strings", "OneQuote", QStringLiteral("\"") },
        { "Strings", "Twice", QStringLiteral("first") },
        { "Strings", "Empty", QString() },
        { "Strings", "EmptyQuotes", QString() },
        { "Strings", "NoEquals", Def },
        { "Strings", "Split", QStringLiteral("a=b") },
        { "Strings", "Later", QStringLiteral("later") },
        { "Strings", "Key", Def },
        { "Strings", "Orphan", Def },
        { "Other", "Key", QStringLiteral("other") },
        { "Missing", "Key", Def },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(QLatin1String(c.Section), QLatin1String(c.Key), Def), c.Expected)
            << c.Section << "/" << c.Key;
    }
}

// The order of the two steps shows in Quoted: if the value were cut first, the closing quote would
// be lost, and the result would be the opening quote and 2046 letters instead of 2047 letters.
TEST_F(ProfileFileTest, CutsValuesAt2047CharactersAfterTheQuotesAreRemoved)
{
    const QByteArray longText(3000, 'x');
    const TQmProfileFile ini(Write("[S]\nPlain=" + longText + "\nQuoted=\"" + longText + "\"\n"));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("S"), QStringLiteral("Plain"), Def), QString(2047, u'x'));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("S"), QStringLiteral("Quoted"), Def), QString(2047, u'x'));
}

TEST_F(ProfileFileTest, DefaultsLoseTheirTrailingBlanksAndMissingFilesGiveDefaults)
{
    const QString def = QStringLiteral(" PlayList (%d files) ");
    const QString expected = QStringLiteral(" PlayList (%d files)");
    const TQmProfileFile empty(Write("[Strings]\n"));
    EXPECT_EQ(empty.ReadString(QStringLiteral("Strings"), QStringLiteral("S_CAP_PLAYLIST"), def),
        expected);
    // The second path is the folder itself, which exists but cannot be opened as a file; it has to
    // behave like the missing file.
    for (const QString& path : { Dir.filePath(QStringLiteral("missing.lng")), Dir.path() }) {
        const TQmProfileFile missing(path);
        EXPECT_EQ(missing.ReadString(QStringLiteral("Strings"), QStringLiteral("X"), def), expected)
            << path.toStdString();
    }
}

// The expected texts fix the encoding for each charset name. The byte E4 is "ä" under
// ANSI_CHARSET, while DEFAULT_CHARSET and the unknown name KOI8 read UTF-8, where the same letter
// takes C3 A4. In the Japanese case two bytes make one character, and the last byte, 7B, would be
// a brace if it were read alone.
TEST_F(ProfileFileTest, DecodesTheFileInTheCodePageItsCharsetNames)
{
    const struct {
        QByteArray Charset;
        QByteArray Bytes;
        QString Expected;
    } cases[] = {
        { "RUSSIAN_CHARSET", "\xcf\xf0\xe8\xe2\xe5\xf2", QStringLiteral("Привет") },
        { "ANSI_CHARSET", "L\xe4uft", QStringLiteral("Läuft") },
        { "GREEK_CHARSET", "\xe1\xe2\xe3", QStringLiteral("αβγ") },
        { "EASTEUROPE_CHARSET", "\xb9\x9a", QStringLiteral("ąš") },
        { "SHIFTJIS_CHARSET", "\x93\xfa\x96\x7b", QStringLiteral("日本") },
        { "DEFAULT_CHARSET", "L\xc3\xa4uft", QStringLiteral("Läuft") },
        { "KOI8", "L\xc3\xa4uft", QStringLiteral("Läuft") },
    };
    for (const auto& c : cases) {
        // The charset entry comes last: the whole file is read before it is decoded.
        const TQmProfileFile ini(Write(
            "[Strings]\r\nWord=" + c.Bytes + "\r\n[General]\r\nCHARSET=" + c.Charset + "\r\n"));
        EXPECT_EQ(
            ini.ReadString(QStringLiteral("Strings"), QStringLiteral("Word"), Def), c.Expected)
            << c.Charset.constData();
    }
}

} // namespace
