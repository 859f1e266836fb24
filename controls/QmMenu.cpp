#include "controls/QmMenu.h"

#include "controls/QmShortCutKeys.h"

#include <QStyleOptionMenuItem>

void TQmMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    const QKeySequence keys = action->shortcut();
    // QMenu puts the shortcut's text after a tab unless the item's own text has one.
    const qsizetype tab = option->text.indexOf(u'\t');
    if (keys.count() != 1 || tab < 0 || action->text().contains(u'\t'))
        return;
    option->text = option->text.left(tab + 1) + KeyCombinationText(keys[0]);
}
