#pragma once

#include <QMenu>

// A menu that shows its items' shortcuts with the program's own key names (KeyCombinationText).
class TQmMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};
