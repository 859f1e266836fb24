#pragma once

// A hot-key field: captures the key combination pressed in it (any key with its modifiers,
// function keys and the keypad included) as a stored shortcut code; the clear button sets
// none (0). Tab and Backtab still move the focus.

#include <QLineEdit>

#include <cstdint>

class TQmHotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQmHotKeyEdit(QWidget* parent = nullptr);

    std::uint16_t HotKey() const { return FHotKey; }
    void SetHotKey(std::uint16_t code);

Q_SIGNALS:
    void HotKeyChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::uint16_t FHotKey = 0;
};
