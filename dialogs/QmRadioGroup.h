#pragma once

// A radio group: a group box whose items are radio buttons laid out in columns, one of them
// chosen (ItemIndex, -1 for none).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TQmRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TQmRadioGroup(const QString& title, int columns, QWidget* parent = nullptr);

    // Replaces the buttons; none is chosen afterwards.
    void SetItems(const QStringList& items);
    QStringList Items() const;
    int Count() const;
    int ItemIndex() const;
    // An index beyond the last item chooses the last; a negative one none.
    void SetItemIndex(int index);

private:
    int Columns;
    QButtonGroup* Buttons;
};
