/*
 * Checks the German and Russian language files against tables of the texts the program asks for,
 * and the effect a loaded file has on Qt's own texts. The tables are constant and are walked once
 * per file: string keys go through Translate with a fallback, captions of windows and actions
 * through ReadPropertyText, which gives an empty string for a missing entry. The files are read
 * from the program's folder. A text is only checked when it stands in a table, so a new key needs
 * a row here too.
 */
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Every string key with its built-in text and arguments of the kind its callers pass.
const struct {
    // The name given to Translate, spelled exactly as in the language files, odd spellings such as
    // SDublicateValues included.
    const char* Key;
    // Serves as the model for the number of percent signs a translation must have; it is not
    // compared with the translated text itself.
    const char* Default;
    // One value per placeholder, in order and of matching type: a number for %d, a string for %s.
    // S_PROP_OUT_OF_RANGE passes even its limits as strings because its text uses %s for them.
    QVariantList Args;
} StringKeys[] = {
    { "S_CAP_CLOSED", "Closed", {} },
    { "S_CAP_PLAYING", "Playing", {} },
    { "S_CAP_STOPPED", "Stopped", {} },
    { "S_CAP_PAUSED", "Paused", {} },
    { "S_CAP_OPEN", "Open", {} },
    { "S_CAP_PLAY", "Play", {} },
    { "S_CAP_STOP", "Stop", {} },
    { "S_CAP_PAUSE", "Pause", {} },
    { "S_CAP_VOLUME", "Volume : %d", { 50 } },
    { "S_CAP_MUTE", "Mute", {} },
    { "S_CAP_PLAYLIST", " PlayList (%d files) ", { 3 } },
    { "S_CAP_OPEN_DVD", "Browse DVD folder", {} },
    { "S_CAP_TITLE_NUM", "Title %d", { 1 } },
    { "S_CAP_CHAPTER_NUM", "Chapter %d", { 2 } },
    { "S_CAP_ANGLE_NUM", "Angle %d", { 3 } },
    { "S_CAP_SUBTITLE_DISABLED", "Disabled", {} },
    { "S_LANG_NONE", "(None)", {} },
    { "S_ERR_FILE_NOT_EXIST", "Can't open file \"%s\"!", { QStringLiteral("/x") } },
    { "S_ERR_INVALID_DATA_STRUCTURE",
        "Invalid data structure passed while sending command line parameters!", {} },
    { "S_ERR_FAIL_INIT_COM", "Failed to init COM!", {} },
    { "S_ERR_FAIL_CREATE_GRAPH_BUILDER", "Failed to create GraphBuilder!", {} },
    { "S_ERR_FAIL_CREATE_DVDGRAPH_BUILDER", "Failed to create DVD GraphBuilder!", {} },
    { "S_ERR_FAIL_GET_GRAPH_BUILDER", "Failed to get GraphBuilder!", {} },
    { "S_ERR_FAIL_TO_RENDER_GRAPH", "Failed to render Graph!", {} },
    { "S_ERR_RENDER_NOT_FOUND", "The file does not exist.", {} },
    { "S_ERR_RENDER_NO_PERMISSION", "You have no permission to read the file.", {} },
    { "S_ERR_RENDER_NOT_MEDIA", "This is not a media file.", {} },
    { "S_ERR_RENDER_EMPTY", "The file is empty.", {} },
    { "S_ERR_RENDER_NO_DECODER", "No decoder for this file's format is installed.", {} },
    { "S_ERR_RENDER_MISSING", "Missing:", {} },
    { "S_ERR_RENDER_DAMAGED", "The file is damaged or incomplete.", {} },
    { "S_ERR_RENDER_NOT_READABLE", "The file cannot be read.", {} },
    { "S_ERR_FILTER_EXIST", "Filter \"%s\" already exists!", { QStringLiteral("x") } },
    { "S_ERR_FAIL_SET_PB_OPTIONS", "Failed to set DVD Playback options", {} },
    { "S_ERR_INVALID_GR_FORMAT", "Invalid graph format!", {} },
    { "SInvalidPropertyValue", "Invalid property value \"%s\"!", { QStringLiteral("x") } },
    { "SDublicateValues", "Item caled \"%s\" already exist!", { QStringLiteral("x") } },
    { "S_GRAPH_NAME_REQ", "Graph name must be filled in!", {} },
    { "S_FILE_EXT_REQ", "File extension must be filled in!", {} },
    { "S_ERR_GRAPGH_EXISTS", "Graph with this name already exists!", {} },
    { "S_ERR_EXT_EXISTS", "This extension already exists!", {} },
    { "S_PROP_READ_ONLY", "\"%s\" cannot be changed.", { QStringLiteral("x") } },
    { "S_PROP_NOT_NOW", "\"%s\" cannot be changed while the filter is running.",
        { QStringLiteral("x") } },
    { "S_PROP_OUT_OF_RANGE", "\"%s\" takes a number from %s to %s, not \"%s\".",
        { QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2") } },
    { "S_PROP_INVALID", "\"%s\" does not take this value.", { QStringLiteral("x") } },
    { "S_PROP_NOT_TAKEN", "The filter did not take the value of \"%s\"; it keeps %s.",
        { QStringLiteral("x"), QStringLiteral("1") } },
    { "S_CLOSE", "Close", {} },
    { "S_SEARCH", "Search", {} },
    { "S_ERR_NO_MIME_TYPE", "No file type is known for the extension \"%s\".",
        { QStringLiteral("x") } },
    { "S_ERR_ASSOCIATION_FILE",
        "The file \"%s\" cannot be read or written (%s); no file type was changed.",
        { QStringLiteral("/x/mimeapps.list"), QStringLiteral("Permission denied") } },
    { "S_ERR_PROGRAM_PATH",
        "The program's path holds a control character; no file type can be bound to it.", {} },
    { "S_ERR_NO_LINK_PROGRAM", "No program could be started to open this address:", {} },
    { "S_SHORTCUT_SHARED", "%s has this shortcut too. Only \"%s\", first in the list, gets it.",
        { QStringLiteral("x"), QStringLiteral("y") } },
    { "S_CAP_TRACK_NUM", "Track %d", { 2 } },
    { "S_CAP_AUDIO_TRACKS", "Audio", {} },
    { "S_CAP_SUBTITLES", "Subtitles", {} },
    { "S_CAP_TRACK_OFF", "Off", {} },
    { "S_CAP_AUDIO_TRACK", "Audio : %s", { QStringLiteral("English") } },
    { "S_CAP_SUBTITLE_TRACK", "Subtitles : %s", { QStringLiteral("English") } },
    { "S_ERR_NO_SUBTITLES", "Can't read subtitles from \"%s\"!", { QStringLiteral("/x.srt") } },
    { "S_ASK_INSTALL_CODEC", "Do you want to search for the missing codec and install it?", {} },
    { "S_CAP_NO_VIDEO", "No video: %s", { QStringLiteral("Missing: Theora decoder") } },
    { "S_ERR_CODEC_NOT_FOUND", "No package with the missing codec was found.", {} },
    { "S_ERR_CODEC_INSTALL_FAILED", "The missing codec could not be installed.", {} },
};

// Bare action names. The test adds ".Caption" and looks in the section TFMMain, so acPlay is read
// as acPlay.Caption.
const char* const Actions[] = { "acOpenFile", "acPlay", "acPause", "acStop", "acMute",
    "acPlayPause", "acFullScreen", "acShowStatusPanel", "acAbout", "acOpenDVD", "acClose",
    "acProperties", "acShowControlPanel", "acShowNavigatorBar", "acShowPlayList", "acOptions",
    "acVBUp", "acVBDown", "acSeekFW", "acSeekBW", "acPLItemUp", "acPLItemDown", "acColorControl",
    "acAddFileToList", "acClearPlayList", "acSortList", "acSaveListToFile", "acLoadListFromFile",
    "acDonate", "acWhatsNew", "acDVD", "acDVDPlayNextCapter", "acDVDPlayPrevCapter",
    "acDVDPlayTitleMenu", "acDVDPlayRootMenu", "acTakeSnapshot", "acDVDPlaySubpictureMenu",
    "acDVDPlayAudioMenu", "acDVDPlayAngleMenu", "acDVDPlayChapterMenu", "acOpenSubtitleFile",
    "acNextAudioTrack", "acNextSubtitle" };

// Texts of the dialog windows, by window.
const struct {
    // The section of the language file that is searched. The same key, such as Caption, occurs in
    // several sections, so only the pair is unique.
    const char* Section;
    // The full key with its property, unlike the action names above, to which the test adds the
    // ending.
    const char* Key;
    // Defaults to false, so that only rows whose text must contain the program name placeholder
    // need a third value.
    bool NamesTheProgram = false;
} DialogTexts[] = {
    { "TFMColorControl", "Caption" },
    { "TFMColorControl", "LblBritnessCaption.Caption" },
    { "TFMColorControl", "LblContrastCaption.Caption" },
    { "TFMColorControl", "LblHueCaption.Caption" },
    { "TFMColorControl", "LblSaturationCaption.Caption" },
    { "TFMColorControl", "LblGamaCaption.Caption" },
    { "TFMColorControl", "BtnResetDefColors.Caption" },
    { "TFMColorControl", "ChBSaveSettings.Caption" },
    { "TFMAbout", "Caption" },
    { "TFMAbout", "LProductVersionCaption.Caption" },
    { "TFMAbout", "LDeveloperCaption.Caption" },
    { "TFMAbout", "LWebSiteCaption.Caption" },
    { "TFMAbout", "LEMailCaption.Caption" },
    { "TFMAbout", "BtnClose.Caption" },
    { "TFMDonate", "Caption" },
    { "TFMDonate", "LblTextTop.Caption", true },
    { "TFMDonate", "LblTextMiddle.Caption" },
    { "TFMDonate", "LblDonate.Caption" },
    { "TFMDonate", "LblRemember.Caption" },
    { "TFMDonate", "LblTextBottom.Caption", true },
    { "TFMDonate", "BtnClose.Caption" },
    { "TFMWhatsNew", "GBWhatsNew.Caption" },
    { "TFMWhatsNew", "CloseButt.Caption" },
    { "TFMOptions", "TSPlayer.Caption" },
    { "TFMOptions", "TSPlayBack.Caption" },
    { "TFMOptions", "TSShortCuts.Caption" },
    { "TFMOptions", "TSFilters.Caption" },
    { "TFMOptions", "TSLanguages.Caption" },
    { "TFMOptions", "TSFileAssociations.Caption" },
    { "TFMOptions", "BtnCancel.Caption" },
    { "TFMFileProperties", "Caption" },
    { "TFMFileProperties", "ChBHideFWOPropPage.Caption" },
    { "TFMFileProperties", "acFilterProperties.Caption" },
};

TEST(LanguageFilesTest, ShippedFilesAreInTheirCodePageAndTranslateEverything)
{
    // Playing is chosen for its letters outside ASCII, since plain ASCII has the same bytes in
    // these code pages and in UTF-8. The ä of "Läuft" is one byte in windows-1252 and two in
    // UTF-8, so a file saved in the wrong encoding is noticed.
    const struct {
        const char* File;
        const char* Codec;
        int Charset;
        QString Playing;
    } files[] = {
        { "German.lng", "windows-1252", 0, QStringLiteral("Läuft") },
        { "Russian.lng", "windows-1251", 204, QStringLiteral("Воспроизведение") },
    };
    // Translate hands back its fallback when a key is missing. The built-in text would not do as
    // fallback, because a translation may rightly equal it; a string that starts with a control
    // character does not occur as a translation.
    const QString sentinel = QStringLiteral("\u0001missing");
    for (const auto& f : files) {
        // Adds the file name to each failure in this round of the loop, since the messages below
        // name only the key.
        SCOPED_TRACE(f.File);
        const QString path = QmTestEnvironment::ProgramDir() + u'/' + QLatin1String(f.File);
        // The bytes are read directly and not through the language manager, so the encoding on
        // disk is checked apart from the code that decodes it.
        QFile raw(path);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QStringEncoder encoder(f.Codec);
        // encode returns a lazy object; turning it into a QByteArray does the actual conversion,
        // so that the bytes can be searched for.
        EXPECT_TRUE(bytes.contains(QByteArray(encoder.encode(f.Playing))));
        // Each CRLF also contains a line feed, so the counts are equal only when no line feed
        // stands alone. A single line ending in a bare line feed makes the left side larger by
        // one.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

        // Lives for one round of the loop, so the German manager is gone before the Russian one is
        // created. That matters because a manager also changes Qt's translations while it exists.
        const TLanguageManager m(path);
        EXPECT_EQ(m.GetCharset(), f.Charset);
        // The same word that was found as raw bytes has to come out of the manager correctly
        // decoded.
        EXPECT_EQ(
            m.Translate(QStringLiteral("S_CAP_PLAYING"), QStringLiteral("Playing")), f.Playing);
        for (const auto& key : StringKeys) {
            const QString text = m.Translate(QLatin1String(key.Key), sentinel);
            EXPECT_NE(text, sentinel) << key.Key;
            // Translations keep the placeholders of the built-in text.
            EXPECT_NO_THROW(QmFormat(text, key.Args)) << key.Key;
            // Counted in addition to the formatting above, so that a dropped or doubled
            // placeholder shows up even where formatting raises nothing. For "Volume : %d" the
            // translation must hold exactly one percent sign.
            EXPECT_EQ(text.count(u'%'), QString::fromUtf8(key.Default).count(u'%')) << key.Key;
        }
        for (const char* action : Actions) {
            // There is no fallback here: a missing caption and an empty one look the same, and
            // both count as untranslated.
            EXPECT_FALSE(m.ReadPropertyText(QStringLiteral("TFMMain"),
                              QLatin1String(action) + QStringLiteral(".Caption"))
                             .isEmpty())
                << action;
        }
        for (const auto& text : DialogTexts) {
            const QString value
                = m.ReadPropertyText(QLatin1String(text.Section), QLatin1String(text.Key));
            EXPECT_FALSE(value.isEmpty()) << text.Section << "." << text.Key;
            // The donation texts name the program where the translation puts it.
            if (text.NamesTheProgram) {
                // The placeholder has to be spelled exactly like this, but it may stand anywhere
                // in the sentence, as word order differs between languages.
                EXPECT_TRUE(value.contains(QStringLiteral("<#PROGRAM_NAME#>"))) << text.Key;
            }
        }
    }
}

TEST(LanguageFilesTest, EveryMenuOfTheMenuBarHasItsOwnAccessKey)
{
    // The captions that share one menu bar. Their access keys must differ within a language, while
    // two languages may use the same letter.
    const char* const menus[] = { "miFile.Caption", "miPlayGroup.Caption", "acDVD.Caption",
        "miView.Caption", "miHelp.Caption" };
    for (const char* file : { "German.lng", "Russian.lng" }) {
        const TLanguageManager m(QmTestEnvironment::ProgramDir() + u'/' + QLatin1String(file));
        QStringList keys;
        for (const char* menu : menus) {
            const QString caption
                = m.ReadPropertyText(QStringLiteral("TFMMain"), QLatin1String(menu));
            const qsizetype amp = caption.indexOf(u'&');
            // A missing ampersand gives -1, and mid would then quietly take the first letter of
            // the caption as its key. An ampersand at the very end has no letter after it. Both
            // stop the test, and the message names the file and the menu.
            ASSERT_TRUE(amp >= 0 && amp + 1 < caption.size()) << file << " " << menu;
            // Access keys ignore case, so the letters are lowered first; otherwise "&D" and "&d"
            // would pass as different keys.
            keys << caption.mid(amp + 1, 1).toLower();
        }
        // Five letters went in, so five are left only when no two menus share one. With a shared
        // letter the size drops to four or less.
        keys.removeDuplicates();
        EXPECT_EQ(keys.size(), std::size(menus)) << file;
    }
}

TEST(LanguageFilesTest, ALanguageBringsQtsOwnTranslationsForItsLifetime)
{
    // NativeText goes through Qt's translations, so the text shows which language is active right
    // now. PortableText would read the same in every language.
    const auto keyText
        = [](QKeyCombination key) { return QKeySequence(key).toString(QKeySequence::NativeText); };
    // The language comes from the file name alone: the folder does not matter and the file need
    // not exist. A name that is no known language gives the C locale.
    EXPECT_EQ(LanguageFileLocale(QStringLiteral("/x/German.lng")).language(), QLocale::German);
    EXPECT_EQ(LanguageFileLocale(QStringLiteral("Klingon.lng")).language(), QLocale::C);
    {
        // The manager is kept in a block of its own, so that its end can be observed. Merely
        // creating it must switch Qt's texts; nothing else is called on it.
        const TLanguageManager m(QmTestEnvironment::ProgramDir() + QStringLiteral("/German.lng"));
        EXPECT_EQ(keyText(Qt::CTRL | Qt::Key_O), QStringLiteral("Strg+O"));
        EXPECT_EQ(keyText(QKeyCombination(Qt::Key_Space)), QStringLiteral("Leertaste"));
        // This text belongs to Qt's own catalogue and is looked up under Qt's context, so it shows
        // that Qt's translations were loaded along with the language file.
        EXPECT_EQ(
            QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }
    // The manager was destroyed at the end of the block and must have taken its translations with
    // it. If they stayed, key names would remain German for the rest of the process, in later
    // tests too.
    EXPECT_EQ(keyText(Qt::CTRL | Qt::Key_O), QStringLiteral("Ctrl+O"));
}

} // namespace
