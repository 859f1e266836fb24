/*
 * Checks what the settings sections read, write and report, one object at a time or all together.
 * A test writes the settings file by hand or sets fields, calls Load or Save, and then looks at
 * the objects or at the stored texts. Load on one object raises its error, while LoadAllSettings
 * goes on to the next object and returns the messages as a list. Sections of fixed values are
 * saved over what the file holds, but the graph section is replaced as a whole.
 */
#include "SettingsTestSupport.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/ShortCutSettings.h"

namespace {

using SectionsTest = SettingsFixture;

TEST_F(SectionsTest, InitialValuesAndFirstRunDefaults)
{
    // The objects start at zero; the first-run values arrive only with a load.
    EXPECT_EQ(PlayBackSettingsObj->VideoIncStep, 0);
    EXPECT_EQ(PlayBackSettingsObj->AudioIncStep, 0);
    EXPECT_EQ(ColorCtrlSettingsObj->Brightness, 0);
    EXPECT_EQ(PlayerSettingsObj->SectionName, QStringLiteral("PLAYER"));
    EXPECT_EQ(FilterSettingsObj->RegistryKey, QStringLiteral("Software\\Tarnwick\\QmPlayer"));

    // There is no file yet, so every value read falls back to its default.
    LoadAllSettings();

    const TPlayerSettings& player = *PlayerSettingsObj;
    EXPECT_TRUE(player.ExitFullScreenAtTheEndOfPlayBack);
    EXPECT_FALSE(player.AllowMultipleInstances || player.OpenFilesInFullScreen || player.AlwaysOnTop
        || player.CloseAtTheEndOfPlayBack || player.ShutDownAtTheEndOfPlayBack
        || player.RememberPlayList);
    EXPECT_EQ(player.DisplayFileName, 1);
    EXPECT_FALSE(PlayBackSettingsObj->RepeatPlayList);
    EXPECT_EQ(PlayBackSettingsObj->AutoZoom, 100);
    EXPECT_EQ(PlayBackSettingsObj->VideoIncStep, 30);
    EXPECT_EQ(PlayBackSettingsObj->AudioIncStep, 5);
    const TColorCtrlSettings& colors = *ColorCtrlSettingsObj;
    EXPECT_EQ(QList<int>({ colors.Brightness, colors.Contrast, colors.Hue, colors.Saturation,
                  colors.Gamma }),
        QList<int>({ 750, 10000, 0, 10000, 1 }));
    EXPECT_EQ(OtherSettingsObj->Volume, 50);
    EXPECT_TRUE(OtherSettingsObj->LangFile.isEmpty());
    EXPECT_EQ(FilterSettingsObj->VMRType, 1);
    EXPECT_EQ(FilterSettingsObj->UserGraphs.Count(), 0);
    EXPECT_EQ(ShortCuts->Count(), 0);
    EXPECT_EQ(PlayListStore->Count(), 0);
}

TEST_F(SectionsTest, EnumerationsMapUnacceptedValues)
{
    // LoadFromRegistry accepts any section name, so one file can hold a section for each case.
    WriteStore("[D0]\nDisplayFileName=2\n[D1]\nDisplayFileName=x\n[D2]\nDisplayFileName=0\n"
               "[D3]\nDisplayFileName=1\n"
               "[F0]\nVMRType=0\n[F1]\nVMRType=3\n[F2]\nVMRType=7\n[F3]\nvmrtype=x\n"
               "[F4]\nVMRType=2\n");
    // A number that is not accepted becomes 0, as 2 does here, but text that is no number gives
    // the default, 1. D0 leaves 0 behind, so the 1 after D1 is not just the old value kept.
    const int displayFileName[] = { 0, 1, 0, 1 };
    for (int i = 0; i < 4; ++i) {
        PlayerSettingsObj->LoadFromRegistry(QmRegistryKey, QStringLiteral("D%1").arg(i));
        EXPECT_EQ(PlayerSettingsObj->DisplayFileName, displayFileName[i]) << i;
    }
    // The same rule: 7 becomes 0 and x gives the default 1. F3 also spells the name in lower case;
    // had it not been found, the 0 left by F2 would have stayed.
    const int vmrType[] = { 0, 3, 0, 1, 2 };
    for (int i = 0; i < 5; ++i) {
        FilterSettingsObj->LoadFromRegistry(QmRegistryKey, QStringLiteral("F%1").arg(i));
        EXPECT_EQ(FilterSettingsObj->VMRType, vmrType[i]) << i;
    }
    // A section without the value keeps the current one.
    FilterSettingsObj->LoadFromRegistry(QmRegistryKey, QStringLiteral("Missing"));
    // F4 left 2, which is not the default, so falling back to the default would show.
    EXPECT_EQ(FilterSettingsObj->VMRType, 2);
}

TEST_F(SectionsTest, FixedSectionsOverwriteTheirValuesAndKeepOthers)
{
    // Any nonzero number reads as true and is written back as 1, so the 2 does not survive the
    // save.
    WriteStore("[PLAYER]\nAllowMultipleInstances=2\nForeign=keep\n[PLAYBACK]\nOld=1\n");
    PlayerSettingsObj->Load();
    EXPECT_TRUE(PlayerSettingsObj->AllowMultipleInstances);
    PlayerSettingsObj->Save();
    // This object was never loaded, yet the save leaves "Old" in place because it writes only its
    // own values.
    PlayBackSettingsObj->Save();

    EXPECT_EQ(Stored(QStringLiteral("PLAYER"), QStringLiteral("AllowMultipleInstances")),
        QVariant(QStringLiteral("1")));
    EXPECT_EQ(Stored(QStringLiteral("PLAYER"), QStringLiteral("Foreign")),
        QVariant(QStringLiteral("keep")));
    EXPECT_EQ(StoredNames(QStringLiteral("PLAYBACK")),
        QStringList(
            { QStringLiteral("AudioIncStep"), QStringLiteral("AutoZoom"), QStringLiteral("Old"),
                QStringLiteral("RepeatPlayList"), QStringLiteral("VideoIncStep") }));
}

TEST_F(SectionsTest, FiltersReadEveryOtherValueAsAGraphAndSaveTheSectionAnew)
{
    // Every value except VMRType is taken as a graph, whatever its name. They are read in order of
    // name, so "Custom" comes before the GRF values although it is last in the file.
    WriteStore("[FILTERS]\n"
               "VMRType=2\n"
               "GRF000=Clip|0|avi|\n"
               "GRF001=Song|1|mp3|\n"
               "GRF005=Stale|0|mkv|\n"
               "Custom=Hand made|2|ifo|\n");
    FilterSettingsObj->Load();
    const TUserGraphList& graphs = FilterSettingsObj->UserGraphs;
    ASSERT_EQ(graphs.Count(), 4);
    EXPECT_EQ(graphs.Items(0)->Name, QStringLiteral("Hand made"));
    EXPECT_EQ(graphs.Items(3)->Name, QStringLiteral("Stale"));
    EXPECT_EQ(FilterSettingsObj->VMRType, 2);

    // The higher index goes first; deleting 0 first would move "Stale" to index 2.
    FilterSettingsObj->UserGraphs.Delete(3);
    FilterSettingsObj->UserGraphs.Delete(0);
    FilterSettingsObj->Save();
    // The remaining graphs, Clip and Song, are numbered again from GRF000. "Custom" and "GRF005"
    // must be gone, or the deleted graphs would return with the next load.
    EXPECT_EQ(StoredNames(QStringLiteral("FILTERS")),
        QStringList(
            { QStringLiteral("GRF000"), QStringLiteral("GRF001"), QStringLiteral("VMRType") }));
    EXPECT_EQ(Stored(QStringLiteral("FILTERS"), QStringLiteral("GRF001")),
        QVariant(QStringLiteral("Song|1|mp3|")));
    EXPECT_EQ(Stored(QStringLiteral("FILTERS"), QStringLiteral("VMRType")),
        QVariant(QStringLiteral("2")));
}

TEST_F(SectionsTest, AGraphOfATakenNameIsRenamedAndKept)
{
    // Names are compared without regard to case and a taken one gets the first free number. "sub"
    // becomes "sub (2)"; the next "Sub" finds that taken as well and becomes "Sub (3)". The last
    // one, already called "Sub (2)", gets the suffix on its whole name.
    WriteStore("[FILTERS]\n"
               "GRF000=Sub|0|avi|\n"
               "GRF001=sub|0|mkv|\n"
               "GRF002=Sub|0|ogm|\n"
               "GRF003=Sub (2)|0|mp4|\n");
    FilterSettingsObj->Load();
    QStringList names;
    QStringList exts;
    for (const auto& graph : FilterSettingsObj->UserGraphs) {
        names << graph->Name;
        exts << graph->Ext;
    }
    EXPECT_EQ(names, (QStringList { "Sub", "sub (2)", "Sub (3)", "Sub (2) (2)" }));
    EXPECT_EQ(exts, (QStringList { "avi", "mkv", "ogm", "mp4" }));
}

TEST_F(SectionsTest, AnErrorStopsTheLoadOfItsObjectOnlyAndIsReported)
{
    // Four sections are damaged: an unquoted comma makes a list instead of a text, a shortcut
    // lacks its second bar, "/A" repeats "/a", and a graph has no fields. The sections between
    // them are good and must still load.
    WriteStore("[PLAYER]\n"
               "AllowMultipleInstances=1\n"
               "OpenFilesInFullScreen=a, b\n"
               "AlwaysOnTop=1\n"
               "[PLAYBACK]\nVideoIncStep=10\n"
               "[SHORTCUTS]\n0=acPlay|Play|16464\n1=acPlay|Play\n2=acStop|Stop|16470\n"
               "[COLOR_CTRL]\nBrightness=5\n"
               "[OTHER]\nVolume=73\nLangFile=Deutsch.lng\n"
               "[PLAYLIST]\n0=/a\n1=/b\n2=/A\nCurrListIndex=1\n"
               "[FILTERS]\nGRF000=Broken\nVMRType=2\n");
    // Set beforehand so that the check below can tell the stored 1 was not read: AlwaysOnTop is
    // read after the damaged value.
    PlayerSettingsObj->AlwaysOnTop = false;
    const QStringList errors = LoadAllSettings();
    // One message for each damaged object, in the order the objects are loaded. The count is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(errors.size(), 4) << errors.join(u'\n').toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("Invalid data type for 'OpenFilesInFullScreen'"));
    EXPECT_EQ(errors[1], QStringLiteral("Invalid property value \"acPlay|Play\"!"));
    EXPECT_EQ(errors[2], QStringLiteral("Item caled \"/A\" already exist!"));
    EXPECT_EQ(errors[3], QStringLiteral("Invalid graph format!"));
    // A broken section keeps what it read before its error; every other section loads.
    EXPECT_TRUE(PlayerSettingsObj->AllowMultipleInstances);
    EXPECT_FALSE(PlayerSettingsObj->AlwaysOnTop);
    // The good entry after the broken one is not read either.
    EXPECT_EQ(ShortCuts->Count(), 1);
    EXPECT_EQ(PlayBackSettingsObj->VideoIncStep, 10);
    EXPECT_EQ(ColorCtrlSettingsObj->Brightness, 5);
    EXPECT_EQ(OtherSettingsObj->Volume, 73);
    EXPECT_EQ(OtherSettingsObj->LangFile, QStringLiteral("Deutsch.lng"));
    // The fixed values of the list sections are read before their entries.
    EXPECT_EQ(PlayListStore->Count(), 2);
    EXPECT_EQ(PlayListStore->CurrListIndex(), 1);
    EXPECT_EQ(FilterSettingsObj->VMRType, 2);
}

TEST_F(SectionsTest, SaveAllAndLoadAllRoundTrip)
{
    // Every value set here differs from its first-run default, so one that was not saved would
    // show after the load.
    PlayerSettingsObj->RememberPlayList = true;
    PlayerSettingsObj->DisplayFileName = 0;
    PlayBackSettingsObj->AutoZoom = 150;
    ColorCtrlSettingsObj->Hue = -180;
    OtherSettingsObj->LangFile = QStringLiteral("Русский.lng");
    FilterSettingsObj->VMRType = 3;
    auto entry = std::make_unique<TQmShortCut>();
    entry->Name = QStringLiteral("acPlay");
    entry->ShortCut = 16464;
    ShortCuts->Add(std::move(entry));
    SaveAllSettings();

    // New objects, so the values checked below can come only from the file.
    FreeSettingsObjects();
    CreateSettingsObjects();
    LoadAllSettings();
    EXPECT_TRUE(PlayerSettingsObj->RememberPlayList);
    EXPECT_EQ(PlayerSettingsObj->DisplayFileName, 0);
    EXPECT_EQ(PlayBackSettingsObj->AutoZoom, 150);
    EXPECT_EQ(ColorCtrlSettingsObj->Hue, -180);
    EXPECT_EQ(OtherSettingsObj->LangFile, QStringLiteral("Русский.lng"));
    EXPECT_EQ(FilterSettingsObj->VMRType, 3);
    ASSERT_EQ(ShortCuts->Count(), 1);
    EXPECT_EQ(ShortCuts->Items(0)->ShortCut, 16464);
}

TEST_F(SectionsTest, TheForcedVideoOutputIsReadFromTheFile)
{
    // Without a file the name is empty. The same object is loaded again below and has to pick up
    // the file written in between.
    OtherSettingsObj->Load();
    EXPECT_TRUE(OtherSettingsObj->VideoOutput.isEmpty());
    WriteStore("[OTHER]\nVideoOutput=glimagesink\n");
    OtherSettingsObj->Load();
    EXPECT_EQ(OtherSettingsObj->VideoOutput, QStringLiteral("glimagesink"));
}

TEST_F(SectionsTest, TheAddressesOfTheInfoWindowsAreReadWithTheProjectsDefaultsAndNotWritten)
{
    // Three cases: the web site is missing and gets its default, the empty e-mail stays empty
    // instead of taking a default, and the donation address is read as stored.
    WriteStore("[OTHER]\nEMail=\nDonateURL=https://pay.example.net/qm\n");
    OtherSettingsObj->Load();
    EXPECT_EQ(OtherSettingsObj->WebSite, QStringLiteral("https://qmplayer.example.org/"));
    EXPECT_TRUE(OtherSettingsObj->EMail.isEmpty());
    EXPECT_EQ(OtherSettingsObj->DonateURL, QStringLiteral("https://pay.example.net/qm"));
    OtherSettingsObj->Save();
    // The save adds no WebSite, so the default does not get fixed in the file. EMail and DonateURL
    // are there only because they already were: the save leaves values it does not write.
    EXPECT_EQ(StoredNames(QStringLiteral("OTHER")),
        QStringList({ QStringLiteral("DonateURL"), QStringLiteral("EMail"),
            QStringLiteral("LangFile"), QStringLiteral("Volume") }));
    EXPECT_EQ(Stored(QStringLiteral("OTHER"), QStringLiteral("DonateURL")),
        QVariant(QStringLiteral("https://pay.example.net/qm")));
}

} // namespace
