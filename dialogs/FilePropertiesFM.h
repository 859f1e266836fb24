#pragma once

// The file properties dialog: the filters of the playing graph (those inside its bins too) and
// their property pages.

#include "engine/QmFilterGraph.h"
#include "engine/QmObjectList.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;

class TPropFilter {
public:
    bool HasPropertyPage = false;
    // The filter's name within the graph, at most 128 characters.
    QString Name;
    // The element itself: names need not be unique once bins are looked into.
    TQmFilter Filter;
};

using TPropFilterList = TQmObjectList<TPropFilter>;

class TFMFileProperties : public QDialog {
    Q_OBJECT
public:
    explicit TFMFileProperties(QWidget* owner);

    TPropFilterList PropFilters;
    // Held for the dialog's lifetime.
    std::shared_ptr<IFilterGraph> Graph;

    QCheckBox* ChBHideFWOPropPage = nullptr;
    QListWidget* LBFilters = nullptr;
    QAction* acFilterProperties = nullptr;
    QPushButton* BtnProperties = nullptr;
    QPushButton* BtnOK = nullptr;

    // Reads the graph's filters and fills the list.
    void FormShow();
    void ChBHideFWOPropPageClick();
    void acFilterPropertiesUpdate();
    void acFilterPropertiesExecute();
    void LBFiltersDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddFilter(const TQmFilter& filter);
};

// Shows the filters of graph in a modal dialog; the dialog's result.
int ShowFileProperties(std::shared_ptr<IFilterGraph> graph);
