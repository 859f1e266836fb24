/*
 * Checks the text form of a shortcut, "name|caption|code", and the list that stores such texts in
 * the SHORTCUTS section. Text that does not have this form is refused with an error, but a bad
 * code in a well-formed text only reads as 0. The list refuses a repeated name, which also ends a
 * load at that entry and keeps those before it.
 */
#include "SettingsTestSupport.h"
#include "settings/ShortCutSettings.h"

namespace {

using ShortCutTest = SettingsFixture;

TEST_F(ShortCutTest, TextForm)
{
    // The code keeps only its low 16 bits: 65537 gives 1, -1 gives 65535 and 4294967296 gives 0.
    // An empty code or one that is no number gives 0. A third bar is accepted when nothing follows
    // it.
    const struct {
        const char* Text;
        const char* Name;
        const char* Caption;
        TShortCut Code;
    } cases[] = {
        { "acPlay|Play|16464", "acPlay", "Play", 16464 },
        { "acPlay|Play|", "acPlay", "Play", 0 },
        { "acPlay||", "acPlay", "", 0 },
        { "a|b|c|", "a", "b", 0 },
        { "acPlay|Play|x", "acPlay", "Play", 0 },
        { "acPlay|Play|65537", "acPlay", "Play", 1 },
        { "acPlay|Play|-1", "acPlay", "Play", 65535 },
        { "acPlay|Play|4294967296", "acPlay", "Play", 0 },
        { "acOpenFile|Open ...|16463", "acOpenFile", "Open ...", 16463 },
    };
    for (const auto& c : cases) {
        TQmShortCut entry;
        entry.LoadFromString(QString::fromUtf8(c.Text));
        EXPECT_EQ(entry.Name, QString::fromUtf8(c.Name)) << c.Text;
        EXPECT_EQ(entry.Caption, QString::fromUtf8(c.Caption)) << c.Text;
        EXPECT_EQ(entry.ShortCut, c.Code) << c.Text;
    }
    TQmShortCut entry;
    entry.Name = QStringLiteral("acPlay");
    entry.Caption = QStringLiteral("Play");
    entry.ShortCut = 16464;
    EXPECT_EQ(entry.SaveToString(), QStringLiteral("acPlay|Play|16464"));

    // Refused are a missing second bar, text after a third bar, an empty text and a line break
    // inside a field.
    for (const char* text : { "acPlay|Play", "acPlay|Play|1|2", "", "acPlay|Pl\nay|1" }) {
        EXPECT_EQ(ErrorOf([&] { TQmShortCut().LoadFromString(QString::fromUtf8(text)); }),
            QStringLiteral("Invalid property value \"%1\"!").arg(QString::fromUtf8(text)));
    }
}

TEST_F(ShortCutTest, NamesAreUniqueWithRegardToCase)
{
    // Unlike play-list files, names that differ only in case are different entries here, for
    // adding and for IndexOf.
    for (const char* name : { "acPlay", "ACPLAY" }) {
        auto entry = std::make_unique<TQmShortCut>();
        entry->Name = QLatin1String(name);
        ShortCuts->Add(std::move(entry));
    }
    auto repeated = std::make_unique<TQmShortCut>();
    repeated->Name = QStringLiteral("acPlay");
    EXPECT_EQ(ErrorOf([&] { ShortCuts->Add(std::move(repeated)); }),
        QStringLiteral("Item caled \"acPlay\" already exist!"));
    EXPECT_EQ(ShortCuts->Count(), 2);
    EXPECT_EQ(ShortCuts->IndexOf(QStringLiteral("ACPLAY")), 1);
    EXPECT_EQ(ShortCuts->IndexOf(QStringLiteral("acplay")), -1);
}

TEST_F(ShortCutTest, RegistrySection)
{
    // The empty value is skipped, and "3" repeats acPlay and stops the load before acStop, which
    // leaves two entries.
    WriteStore("[SHORTCUTS]\n"
               "0=acOpenFile|Open ...|16463\n"
               "1=\n"
               "2=acPlay|Play|16464\n"
               "3=acPlay|Again|1\n"
               "4=acStop|Stop|16470\n");
    EXPECT_EQ(
        ErrorOf([] { ShortCuts->Load(); }), QStringLiteral("Item caled \"acPlay\" already exist!"));
    ASSERT_EQ(ShortCuts->Count(), 2);

    // A cleared code is written as 0, not left out. The save numbers the entries anew, so acPlay
    // moves from 2 to 1 and the old values 2 to 4 disappear.
    ShortCuts->Items(1)->ShortCut = 0;
    ShortCuts->Save();
    EXPECT_EQ(StoredNames(QStringLiteral("SHORTCUTS")),
        QStringList({ QStringLiteral("0"), QStringLiteral("1") }));
    EXPECT_EQ(Stored(QStringLiteral("SHORTCUTS"), QStringLiteral("1")),
        QVariant(QStringLiteral("acPlay|Play|0")));
}

} // namespace
