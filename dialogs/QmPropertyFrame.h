#pragma once

// A filter's property page: its properties with an editor each (a check box for a boolean, a
// text field with the range beside it for a number, a text field for a string, a list of
// choices for an enum, a check box per bit for flags), read-only ones shown but not editable.
// Each change is applied to the running element at once; a value the element refuses is
// reported on the page and the editor shows the element's value again. A property that cannot
// change in the element's current state is disabled while it is so.

#include "engine/QmFilterProperties.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

class TQmPropertyFrame : public QDialog {
    Q_OBJECT
public:
    // Captioned with the filter's name.
    TQmPropertyFrame(const TQmFilter& filter, QWidget* owner);

    // The editor of the property named name (its objectName is the name); null for none.
    QWidget* Editor(const QString& name) const;

    QLabel* LblStatus = nullptr;
    QPushButton* BtnClose = nullptr;

private:
    void Apply(int index, const QVariant& value);
    // Shows every property's current value, and which can change now.
    void LoadValues();
    void UpdateEnabled();
    QWidget* MakeEditor(int index);

    TQmFilterProperties Properties;
    std::vector<QWidget*> Editors;
    QTimer* StatePoll = nullptr;
};
