/*
 * Checks the conversion between 16-bit shortcut codes and Qt key sequences, and the text shown for
 * a shortcut in lists and menus. The first tests go through the conversion functions in both
 * directions, including input that has no counterpart. The last one sends each code through
 * ShortCutToText and, as a key sequence, through a menu item, and expects the same wording from
 * both, first in English and then with the German language file loaded.
 */
#include "controls/QmMenu.h"
#include "controls/QmShortCutKeys.h"
#include "i18n/LngMgr.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

namespace {

TEST(ShortCutKeys, DefaultShortcutsOfTheCommandsConvertBothWays)
{
    struct Case {
        std::uint16_t Code;
        QKeySequence Keys;
    };
    // The low byte is the key and the high bits are modifiers: 0x2000 Shift, 0x4000 Ctrl, 0x8000
    // Alt. So 16463 = 0x404F is Ctrl with 0x4F, the letter O, and 24614 = 0x6026 is Ctrl and Shift
    // with 0x26, the Up key.
    const Case cases[] = {
        { 16463, QKeySequence(Qt::CTRL | Qt::Key_O) },
        { 32781, QKeySequence(Qt::ALT | Qt::Key_Return) },
        { 24614, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up) },
        { 24616, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down) },
        { 32, QKeySequence(Qt::Key_Space) },
        { 112, QKeySequence(Qt::Key_F1) },
        { 0x7B, QKeySequence(Qt::Key_F12) },
        { 107, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus) },
        { 109, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus) },
        { 0x65, QKeySequence(Qt::KeypadModifier | Qt::Key_5) },
        { 37, QKeySequence(Qt::Key_Left) },
        { 39, QKeySequence(Qt::Key_Right) },
        { 0x24, QKeySequence(Qt::Key_Home) },
        { 0x23, QKeySequence(Qt::Key_End) },
        { 0x21, QKeySequence(Qt::Key_PageUp) },
        { 0x22, QKeySequence(Qt::Key_PageDown) },
        { 0x2D, QKeySequence(Qt::Key_Insert) },
        { 0x2E, QKeySequence(Qt::Key_Delete) },
        { 0x1B, QKeySequence(Qt::Key_Escape) },
        { 0x09, QKeySequence(Qt::Key_Tab) },
        { 0x08, QKeySequence(Qt::Key_Backspace) },
        { 0x8000 | 0x4000 | 0x2000 | '7',
            QKeySequence(Qt::ALT | Qt::CTRL | Qt::SHIFT | Qt::Key_7) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToKeySequence(c.Code), c.Keys) << c.Code;
        // The way back must give the same number, so keypad plus has to stay 107 and not turn into
        // the main block's plus.
        EXPECT_EQ(KeySequenceToShortCut(c.Keys), c.Code) << c.Keys.toString().toStdString();
    }
}

TEST(ShortCutKeys, KeysWithoutACodeAndCodesWithoutAKeyGiveNothing)
{
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    // A modifier over an unknown key gives an empty sequence, not the modifier alone.
    EXPECT_TRUE(ShortCutToKeySequence(0x4000 | 0xFF).isEmpty());
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_VolumeUp)), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    // Enter on the keypad is Enter; a keypad key with no code of its own is the main key.
    EXPECT_EQ(KeyCombinationToShortCut(Qt::KeypadModifier | Qt::Key_Enter), 0x0D);
    // This direction loses the keypad flag: 0x24 converts back to plain Home, as the table above
    // shows.
    EXPECT_EQ(KeyCombinationToShortCut(Qt::KeypadModifier | Qt::Key_Home), 0x24);
}

TEST(ShortCutKeys, DisplayTextIsThePlatformsOwn)
{
    EXPECT_EQ(ShortCutToText(16463),
        QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
    EXPECT_EQ(ShortCutToText(0), QString());
}

// The text a menu draws for one of its items.
class MenuProbe : public TQmMenu {
public:
    // initStyleOption is protected in QMenu, hence the subclass. The text it fills in holds the
    // caption, a tab and the shortcut.
    QString ItemText(const QAction* action) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return option.text;
    }
};

TEST(ShortCutKeys, KeypadKeysAreShownWithTheBlocksNameApartInListsAndMenus)
{
    struct Case {
        std::uint16_t Code;
        const char* English;
        const char* German;
    };
    // The keypad minus is expected as the sign U+2212, while 0xBD on the main block stays an ASCII
    // hyphen, so the two keys can be told apart.
    const Case cases[] = {
        { 0x6B, "Num +", "Zahlenblock +" },
        { 0x6D, "Num \u2212", "Zahlenblock \u2212" },
        { 0x6A, "Num *", "Zahlenblock *" },
        { 0x6F, "Num /", "Zahlenblock /" },
        { 0x6E, "Num .", "Zahlenblock ." },
        { 0x60, "Num 0", "Zahlenblock 0" },
        { 0x69, "Num 9", "Zahlenblock 9" },
        { scCtrl | 0x6B, "Ctrl+Num +", "Strg+Zahlenblock +" },
        { scCtrl | scShift | 0x6D, "Ctrl+Shift+Num \u2212", "Strg+Umschalt+Zahlenblock \u2212" },
        // The main block's keys keep Qt's text.
        { 0xBB, "=", "=" },
        { 0xBD, "-", "-" },
        { scCtrl | 0xBB, "Ctrl+=", "Strg+=" },
    };
    MenuProbe menu;
    QAction* item = menu.addAction(QStringLiteral("Volume Up"));
    // Otherwise Qt may leave the shortcut out of a context menu, depending on the platform, and
    // the text would lack the part after the tab.
    item->setShortcutVisibleInContextMenu(true);
    const auto check = [&](bool german) {
        for (const Case& c : cases) {
            const std::string shown = german ? c.German : c.English;
            EXPECT_EQ(ShortCutToText(c.Code).toStdString(), shown) << c.Code;
            item->setShortcut(ShortCutToKeySequence(c.Code));
            EXPECT_EQ(menu.ItemText(item).toStdString(), "Volume Up\t" + shown) << c.Code;
        }
    };
    check(false);
    // The two rounds differ only by this object, so constructing it has to be enough to switch the
    // wording.
    const TLanguageManager german(QmTestEnvironment::ProgramDir() + QStringLiteral("/German.lng"));
    check(true);
}

} // namespace
