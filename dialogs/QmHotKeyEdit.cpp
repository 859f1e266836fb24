#include "dialogs/QmHotKeyEdit.h"

#include "controls/QmShortCutKeys.h"

#include <QKeyEvent>

TQmHotKeyEdit::TQmHotKeyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setClearButtonEnabled(true);
    // The clear button empties the text, which read-only fields otherwise never do.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && FHotKey != 0) {
            FHotKey = 0;
            Q_EMIT HotKeyChanged();
        }
    });
}

void TQmHotKeyEdit::SetHotKey(std::uint16_t code)
{
    FHotKey = code;
    setText(ShortCutToText(code));
    Q_EMIT HotKeyChanged();
}

bool TQmHotKeyEdit::event(QEvent* event)
{
    // The window's own shortcuts (Ctrl+Enter for OK, the mnemonics) must not take the keys
    // being captured.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TQmHotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab)
        && !(event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A modifier alone is the start of a combination, not one.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_unknown) {
        event->accept();
        return;
    }
    const std::uint16_t code = KeyCombinationToShortCut(event->keyCombination());
    if (code != 0)
        SetHotKey(code);
    event->accept();
}
