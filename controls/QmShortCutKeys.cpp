/*
 * Translates between 16-bit stored shortcut codes and Qt key combinations, and turns either into
 * display text. KeyOf and VirtualKeyOf are the two directions of the key mapping: both handle
 * letters, digits and function keys by arithmetic and search one shared table for the rest. The
 * public functions split off or add the modifier bits around them. A keypad key with a code of its
 * own is told apart by that code in the stored form and by KeypadModifier in Qt's.
 */
#include "controls/QmShortCutKeys.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace {

struct KeyRow {
    std::uint8_t VirtualKey;
    int Key;
    bool Keypad;
};

// Keys whose virtual-key code is not simply their character's code.
constexpr std::array<KeyRow, 53> KeyTable { {
    { 0x08, Qt::Key_Backspace, false },
    { 0x09, Qt::Key_Tab, false },
    { 0x0C, Qt::Key_Clear, false },
    { 0x0D, Qt::Key_Return, false },
    { 0x13, Qt::Key_Pause, false },
    { 0x14, Qt::Key_CapsLock, false },
    { 0x1B, Qt::Key_Escape, false },
    { 0x20, Qt::Key_Space, false },
    { 0x21, Qt::Key_PageUp, false },
    { 0x22, Qt::Key_PageDown, false },
    { 0x23, Qt::Key_End, false },
    { 0x24, Qt::Key_Home, false },
    { 0x25, Qt::Key_Left, false },
    { 0x26, Qt::Key_Up, false },
    { 0x27, Qt::Key_Right, false },
    { 0x28, Qt::Key_Down, false },
    { 0x2C, Qt::Key_Print, false },
    { 0x2D, Qt::Key_Insert, false },
    { 0x2E, Qt::Key_Delete, false },
    { 0x2F, Qt::Key_Help, false },
    { 0x60, Qt::Key_0, true },
    { 0x61, Qt::Key_1, true },
    { 0x62, Qt::Key_2, true },
    { 0x63, Qt::Key_3, true },
    { 0x64, Qt::Key_4, true },
    { 0x65, Qt::Key_5, true },
    { 0x66, Qt::Key_6, true },
    { 0x67, Qt::Key_7, true },
    { 0x68, Qt::Key_8, true },
    { 0x69, Qt::Key_9, true },
    { 0x6A, Qt::Key_Asterisk, true },
    { 0x6B, Qt::Key_Plus, true },
    { 0x6C, Qt::Key_Comma, true },
    { 0x6D, Qt::Key_Minus, true },
    { 0x6E, Qt::Key_Period, true },
    { 0x6F, Qt::Key_Slash, true },
    { 0x90, Qt::Key_NumLock, false },
    { 0x91, Qt::Key_ScrollLock, false },
    { 0xBA, Qt::Key_Semicolon, false },
    { 0xBB, Qt::Key_Equal, false },
    { 0xBC, Qt::Key_Comma, false },
    { 0xBD, Qt::Key_Minus, false },
    { 0xBE, Qt::Key_Period, false },
    { 0xBF, Qt::Key_Slash, false },
    { 0xC0, Qt::Key_QuoteLeft, false },
    { 0xDB, Qt::Key_BracketLeft, false },
    { 0xDC, Qt::Key_Backslash, false },
    { 0xDD, Qt::Key_BracketRight, false },
    { 0xDE, Qt::Key_Apostrophe, false },
    // Keys a keyboard sends in place of the ones above.
    { 0x0D, Qt::Key_Enter, false },
    { 0x0D, Qt::Key_Enter, true },
    { 0xBB, Qt::Key_Plus, false },
    { 0xBD, Qt::Key_Underscore, false },
} };

// Qt's key and keypad flag for a virtual-key code; Key_unknown when there is none.
std::pair<int, bool> KeyOf(std::uint8_t vk)
{
    // Qt's codes for A to Z and 0 to 9 equal the ASCII codes, so these pass through unchanged.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return { vk, false };
    // F1 to F24 are consecutive on both sides: 0x74 is 4 past 0x70 and gives Key_F5.
    if (vk >= 0x70 && vk <= 0x87)
        return { Qt::Key_F1 + (vk - 0x70), false };
    // The first match wins, so the order of rows with the same code matters: 0x0D gives Key_Return
    // and 0xBB gives Key_Equal, because the Enter and Plus rows stand at the end of the table.
    for (const KeyRow& row : KeyTable) {
        if (row.VirtualKey == vk)
            return { row.Key, row.Keypad };
    }
    return { Qt::Key_unknown, false };
}

// Inverse of KeyOf, 0 when the key has no code. Keypad Left has no keypad row, so the second call,
// with keypad false, finds 0x25; that call cannot recurse again.
std::uint8_t VirtualKeyOf(int key, bool keypad)
{
    if (!keypad
        && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return static_cast<std::uint8_t>(key);
    if (!keypad && key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint8_t>(0x70 + (key - Qt::Key_F1));
    for (const KeyRow& row : KeyTable) {
        if (row.Key == key && row.Keypad == keypad)
            return row.VirtualKey;
    }
    // A keypad key without a code of its own is the same key as on the main block.
    return keypad ? VirtualKeyOf(key, false) : 0;
}

} // namespace

// 0x404F splits into key 0x4F, the letter O, and scCtrl, giving Ctrl+O. A code with modifier bits
// but no known key also gives an empty sequence.
QKeySequence ShortCutToKeySequence(std::uint16_t shortCut)
{
    const auto [key, keypad] = KeyOf(static_cast<std::uint8_t>(shortCut & 0xFF));
    if (shortCut == 0 || key == Qt::Key_unknown)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    if (keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

std::uint16_t KeyCombinationToShortCut(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const std::uint8_t vk = VirtualKeyOf(combination.key(), modifiers.testFlag(Qt::KeypadModifier));
    if (vk == 0)
        return 0;
    // The keypad flag gets no bit of its own; where it matters the virtual-key code already holds
    // it: Ctrl with keypad plus is 0x6B | 0x4000 = 0x406B.
    std::uint16_t code = vk;
    if (modifiers.testFlag(Qt::ShiftModifier))
        code |= scShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        code |= scCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        code |= scAlt;
    return code;
}

// Further combinations of a multi-step sequence are dropped.
std::uint16_t KeySequenceToShortCut(const QKeySequence& sequence)
{
    return sequence.isEmpty() ? 0 : KeyCombinationToShortCut(sequence[0]);
}

QString KeyCombinationText(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (!modifiers.testFlag(Qt::KeypadModifier))
        return QKeySequence(combination).toString(QKeySequence::NativeText);
    // Qt runs the separator into the key ("Num++", "Num+-"). The modifiers keep Qt's words; the
    // key's own name ends Qt's text, so what stands before it is the modifiers with their
    // separator.
    const QString key
        = QKeySequence(QKeyCombination(combination.key())).toString(QKeySequence::NativeText);
    // For Ctrl with keypad plus, plain is "Ctrl++" and key is "+", so cutting one character leaves
    // "Ctrl+" and the result is "Ctrl+Num +". KeypadModifier is masked out so that Qt does not add
    // its own Num as well.
    const QString plain
        = QKeySequence(QKeyCombination(modifiers & ~Qt::KeypadModifier, combination.key()))
              .toString(QKeySequence::NativeText);
    return plain.left(plain.size() - key.size()) + QCoreApplication::translate("QShortcut", "Num")
        + u' ' + (combination.key() == Qt::Key_Minus ? QString(QChar(0x2212)) : key);
}

QString ShortCutToText(std::uint16_t shortCut)
{
    const QKeySequence sequence = ShortCutToKeySequence(shortCut);
    return sequence.isEmpty() ? QString() : KeyCombinationText(sequence[0]);
}
