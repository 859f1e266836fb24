/*
 * Lists the filters of a graph and opens a property frame for the selected one. Each time the
 * dialog is shown, FormShow walks the graph once into PropFilters; the check box then rebuilds the
 * visible list from there without reading the graph again. Every list row carries its index in
 * PropFilters, which keeps the link right while other entries are hidden. Whether the properties
 * can be opened is held in the action, and the button follows it. Graph has to be set before the
 * dialog is shown.
 */
#include "dialogs/FilePropertiesFM.h"

#include "controls/QmGuard.h"
#include "dialogs/QmPropertyFrame.h"
#include "engine/QmFilterProperties.h"
#include "i18n/LngMgr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxFilterName = 128;

} // namespace

TFMFileProperties::TFMFileProperties(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FMFileProperties"));
    setWindowTitle(QStringLiteral("Properties"));

    auto* group = new QGroupBox(QStringLiteral(" Filters "), this);
    group->setObjectName(QStringLiteral("GBFilters"));
    ChBHideFWOPropPage = new QCheckBox(QStringLiteral("Hide filters without property page"), group);
    ChBHideFWOPropPage->setObjectName(QStringLiteral("ChBHideFWOPropPage"));
    ChBHideFWOPropPage->setChecked(true);
    LBFilters = new QListWidget(group);
    LBFilters->setObjectName(QStringLiteral("LBFilters"));
    LBFilters->setAccessibleName(QStringLiteral("Filters"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ChBHideFWOPropPage);
    groupLayout->addWidget(LBFilters, 1);

    acFilterProperties = new QAction(QStringLiteral("Properties ..."), this);
    acFilterProperties->setObjectName(QStringLiteral("acFilterProperties"));
    acFilterProperties->setToolTip(QStringLiteral("Properties ..."));
    BtnProperties = new QPushButton(this);
    BtnProperties->setObjectName(QStringLiteral("BtnProperties"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnProperties);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(290, 251);

    if (LanguageManager)
        LanguageManager->TranslateForm(this);
    // The button shows its command's caption and hint, and is enabled with it.
    auto showAction = [this] {
        // Runs after the translation, so the button takes over the translated caption.
        BtnProperties->setText(acFilterProperties->text());
        BtnProperties->setToolTip(acFilterProperties->toolTip());
        BtnProperties->setEnabled(acFilterProperties->isEnabled());
    };
    showAction();
    // QAction emits changed when its text, tool tip or enabled state changes, which keeps the
    // button in step.
    connect(acFilterProperties, &QAction::changed, this, showAction);
    connect(BtnProperties, &QPushButton::clicked, acFilterProperties, &QAction::trigger);
    connect(acFilterProperties, &QAction::triggered, this,
        QmGuarded([this] { acFilterPropertiesExecute(); }));
    // clicked is emitted for the user's clicks and not for setChecked, so a change made by program
    // needs its own call to rebuild the list.
    connect(ChBHideFWOPropPage, &QCheckBox::clicked, this,
        QmGuarded([this] { ChBHideFWOPropPageClick(); }));
    connect(LBFilters, &QListWidget::currentRowChanged, this,
        QmGuarded([this] { acFilterPropertiesUpdate(); }));
    connect(LBFilters, &QListWidget::itemDoubleClicked, this,
        QmGuarded([this] { LBFiltersDblClick(); }));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    acFilterPropertiesUpdate();
}

void TFMFileProperties::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance after minimizing; the graph is
    // not read again then.
    if (!event->spontaneous())
        QmGuard([this] { FormShow(); });
}

void TFMFileProperties::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape close the dialog as OK does.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        BtnOK->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Adds the filter first and then its children, at any depth. A bin holding a source and a sink
// gives the order bin, source, sink.
void TFMFileProperties::AddFilter(const TQmFilter& filter)
{
    auto entry = std::make_unique<TPropFilter>();
    entry->Name = filter.Name().left(MaxFilterName);
    entry->HasPropertyPage = HasPropertyPage(filter);
    entry->Filter = filter;
    PropFilters.Add(std::move(entry));
    for (const TQmFilter& child : filter.EnumChildren())
        AddFilter(child);
}

void TFMFileProperties::FormShow()
{
    // Without this a second showing would list the filters twice.
    PropFilters.Clear();
    if (Graph) {
        for (const TQmFilter& filter : Graph->EnumFilters())
            AddFilter(filter);
    }
    // Fills the list from the new entries; without a graph it ends up empty and the command
    // disabled.
    ChBHideFWOPropPageClick();
}

void TFMFileProperties::ChBHideFWOPropPageClick()
{
    LBFilters->clear();
    const bool hide = ChBHideFWOPropPage->isChecked();
    const QColor grey = LBFilters->palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < PropFilters.Count(); ++i) {
        const TPropFilter* entry = PropFilters.Items(i);
        if (hide && !entry->HasPropertyPage)
            continue;
        auto* item = new QListWidgetItem(entry->Name, LBFilters);
        // The index in PropFilters, not the row number: with entry 0 hidden, row 0 carries 1.
        item->setData(Qt::UserRole, i);
        if (!entry->HasPropertyPage)
            item->setForeground(grey);
    }
    if (LBFilters->count() > 0)
        LBFilters->setCurrentRow(0);
    // Called directly too, so the command's state is right when no row could be selected.
    acFilterPropertiesUpdate();
}

void TFMFileProperties::acFilterPropertiesUpdate()
{
    const QListWidgetItem* item = LBFilters->currentItem();
    acFilterProperties->setEnabled(
        item && PropFilters.Items(item->data(Qt::UserRole).toInt())->HasPropertyPage);
}

void TFMFileProperties::acFilterPropertiesExecute()
{
    // Checks the state afresh before use. An enabled command also guarantees a current item, which
    // the next lookup relies on.
    acFilterPropertiesUpdate();
    if (!acFilterProperties->isEnabled())
        return;
    const TPropFilter* entry
        = PropFilters.Items(LBFilters->currentItem()->data(Qt::UserRole).toInt());
    TQmPropertyFrame frame(entry->Filter, this);
    frame.exec();
}

// A disabled button ignores click, so a double click on a grey entry does nothing.
void TFMFileProperties::LBFiltersDblClick() { BtnProperties->click(); }

int ShowFileProperties(std::shared_ptr<IFilterGraph> graph)
{
    TFMFileProperties dialog(QApplication::activeWindow());
    // Set before exec, because the list is filled when the dialog is shown.
    dialog.Graph = std::move(graph);
    return dialog.exec();
}
