#include "controls/QmShortCutKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortCutKeys, DefaultShortcutsOfTheCommandsConvertBothWays)
{
    struct Case {
        std::uint16_t Code;
        QKeySequence Keys;
    };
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
        EXPECT_EQ(KeySequenceToShortCut(c.Keys), c.Code) << c.Keys.toString().toStdString();
    }
}

TEST(ShortCutKeys, KeysWithoutACodeAndCodesWithoutAKeyGiveNothing)
{
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(0x4000 | 0xFF).isEmpty());
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::Key_VolumeUp)), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    // Enter on the keypad is Enter; a keypad key with no code of its own is the main key.
    EXPECT_EQ(KeyCombinationToShortCut(Qt::KeypadModifier | Qt::Key_Enter), 0x0D);
    EXPECT_EQ(KeyCombinationToShortCut(Qt::KeypadModifier | Qt::Key_Home), 0x24);
}

TEST(ShortCutKeys, DisplayTextIsThePlatformsOwn)
{
    EXPECT_EQ(ShortCutToText(16463),
        QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
    EXPECT_EQ(ShortCutToText(0), QString());
}

} // namespace
