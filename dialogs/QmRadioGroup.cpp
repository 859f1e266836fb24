/*
 * Manages radio buttons whose ids in the button group equal their item positions, counted from 0.
 * SetItems assigns these ids, and ItemIndex and SetItemIndex rely on them to find the checked
 * button or the one to check.
 */
#include "dialogs/QmRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TQmRadioGroup::TQmRadioGroup(const QString& title, int columns, QWidget* parent)
    : QGroupBox(title, parent)
    , Columns(columns)
    , Buttons(new QButtonGroup(this))
{
    new QGridLayout(this);
}

void TQmRadioGroup::SetItems(const QStringList& items)
{
    for (QAbstractButton* button : Buttons->buttons()) {
        Buttons->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Filled column by column, as the rows of a list read on.
    const int rows = (int(items.size()) + Columns - 1) / Columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        Buttons->addButton(button, i);
        // Five items in 2 columns give (5 + 1) / 2 = 3 rows: items 0 to 2 fill the first column, 3
        // and 4 the second.
        grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
}

QStringList TQmRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton* button : Buttons->buttons())
        items << button->text();
    return items;
}

int TQmRadioGroup::Count() const { return int(Buttons->buttons().size()); }

int TQmRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

void TQmRadioGroup::SetItemIndex(int index)
{
    // Without items this gives -1, so the choice is cleared below.
    if (index >= Count())
        index = Count() - 1;
    if (index < 0) {
        if (QAbstractButton* checked = Buttons->checkedButton()) {
            // An exclusive group doesn't let its checked button be unchecked, so exclusivity is
            // lifted meanwhile.
            Buttons->setExclusive(false);
            checked->setChecked(false);
            Buttons->setExclusive(true);
        }
        return;
    }
    Buttons->button(index)->setChecked(true);
}
