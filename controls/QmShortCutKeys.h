#pragma once

#include <QKeySequence>

#include <cstdint>

// Stored shortcut codes: the low byte is a Windows virtual-key code, 0x2000 adds Shift, 0x4000
// Ctrl and 0x8000 Alt; 0 is no shortcut. The stored form stays this code so stored shortcut
// lists read the same everywhere; these convert it to and from Qt's key sequences.
constexpr std::uint16_t scShift = 0x2000;
constexpr std::uint16_t scCtrl = 0x4000;
constexpr std::uint16_t scAlt = 0x8000;

// An empty sequence for 0 and for a key code Qt has no key for.
QKeySequence ShortCutToKeySequence(std::uint16_t shortCut);
// The first key combination of a sequence; 0 when its key has no virtual-key code.
std::uint16_t KeySequenceToShortCut(const QKeySequence& sequence);
std::uint16_t KeyCombinationToShortCut(QKeyCombination combination);
// The display text of a key combination in the platform's words ("Ctrl+O"), a keypad key with
// the block's name set apart ("Num +", "Num −").
QString KeyCombinationText(QKeyCombination combination);
// The display text of a shortcut; empty for 0.
QString ShortCutToText(std::uint16_t shortCut);
