/*
 * Builds a six-page options dialog, loads the settings objects into its controls when it is shown
 * and stores them back when OK is pressed. The constructor creates and translates the widgets;
 * showEvent runs FormShow, which refills the lists and then calls LoadValues. User graphs are
 * edited in WorkGraphs and shortcuts in the rows of their list, and both reach the settings in
 * BtnOKClick. Rows refer to their data by an index or an object address, so rows and data have to
 * change together. The page tree and the tabs share one order, through which a tree row finds its
 * page.
 */
#include "dialogs/OptionsFM.h"

#include "controls/QmGuard.h"
#include "controls/QmShortCutKeys.h"
#include "dialogs/QmHotKeyEdit.h"
#include "dialogs/QmRadioGroup.h"
#include "engine/QmPlayerConst.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"
#include "i18n/QmLanguageFiles.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/ShortCutSettings.h"
#include "shell/QmFileAssociations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Used both for reading the associations and for changing them, so the two sides refer to the same
// entry.
const QString ProgID = QStringLiteral("QmPlayer.File");
const QString AppName = QStringLiteral("QmPlayer");
// What a row is linked to depends on its widget: an index into SysFilters or ShortCuts, the
// address of a graph or filter, or the check state an association row was loaded with.
constexpr int LinkRole = Qt::UserRole;
// The shortcut code as edited in the dialog, kept as decimal text until OK stores it.
constexpr int CodeRole = Qt::UserRole + 1;

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression.
template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* CheckBox(const char* name, const char* caption)
{
    return Named(new QCheckBox(QString::fromUtf8(caption)), name);
}

// The pointer shows the wait shape while it lives.
struct TWaitCursor {
    // Qt keeps override cursors on a stack. Pairing the calls in constructor and destructor
    // restores the pointer on every way out of the scope, an exception included.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

namespace QmOptionsRules {

// BtnOKClick reads the chosen text back as a number, so the items have to stay plain digits.
QStringList ZoomItems()
{
    return { QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("150"),
        QStringLiteral("200") };
}

// 50 gives item 0 and 200 gives item 3. A value that is not in the list, such as 120, selects item
// 2, which is 150.
int ZoomItemOf(int autoZoom)
{
    const int index = int(ZoomItems().indexOf(QString::number(autoZoom)));
    return index >= 0 ? index : 2;
}

// A type outside 1 to 3 becomes item 0, and the result is then held within the items there are:
// with three items, type 3 selects item 2. Without any items the result is -1.
int VMRItemOf(int vmrType, int itemCount)
{
    const int item = vmrType >= 1 && vmrType <= 3 ? vmrType : 0;
    return std::min(item, itemCount - 1);
}

// The way back from item to type. No selection, which is -1, gives type 0 like the first item.
int VMRTypeOf(int item) { return item >= 1 && item <= 3 ? item : 0; }

// Item 0 stands for no language and gives an empty name. Otherwise whatever follows the last dot
// is replaced: "German" and "German.txt" both become "German.lng".
QString LangFileOf(int item, const QString& text)
{
    if (item <= 0)
        return {};
    const int dot = int(text.lastIndexOf(QLatin1Char('.')));
    return (dot >= 0 ? text.left(dot) : text) + QStringLiteral(".lng");
}

// Gives the other positions with the same code, in ascending order, on which ShowShortCutConflict
// relies. Code 0 means no shortcut and is never shared. For the codes 5, 0, 5, 7, index 0 gives
// position 2 and index 1 gives none. An index out of range, such as -1 for no selection, gives an
// empty list.
QList<int> ShortCutSharers(const QList<std::uint16_t>& codes, int index)
{
    QList<int> sharers;
    if (index < 0 || index >= codes.size() || codes[index] == 0)
        return sharers;
    for (int i = 0; i < codes.size(); ++i) {
        if (i != index && codes[i] == codes[index])
            sharers << i;
    }
    return sharers;
}

} // namespace QmOptionsRules

using namespace QmOptionsRules;

TFMOptions::TFMOptions(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FMOptions"));
    setWindowTitle(QStringLiteral("Options"));
    BuildPages();
    resize(sizeHint().expandedTo(QSize(560, 400)));

    if (LanguageManager)
        LanguageManager->TranslateForm(this);

    // Initial state; FormShow loads the settings over it.
    GraphTreeActive = true;
    // LoadValues skips a settings object that is null, so for its controls the states set here
    // remain.
    ChBAllowMultipleInstances->setChecked(true);
    ChBOpenFilesInFullScreen->setChecked(false);
    RGBStatusBar->SetItemIndex(0);
    ChBAlwaysOnTop->setChecked(false);
    ChBExitFullScreenAtTheEndOfPlayBack->setChecked(true);
    ChBRepeatPlayList->setChecked(false);
    CBZoom->setCurrentIndex(1);
    RGVMRType->SetItemIndex(0);
    // The combo box has to be filled before ClearGraphInputs, which looks up the video entry in
    // it.
    CBMediaType->addItems(MediaTypeNameList().split(QStringLiteral("\r\n")));
    RebuildGraphTree();
    ClearGraphInputs();
}

TFMOptions::~TFMOptions() { GraphTreeActive = false; }

// Creates the pages and the frame around them. The tabs are added in a fixed order and get their
// object names by index, so a page put in between shifts the indexes of those after it. Most
// widgets are created without a parent and pass to the dialog through the layouts.
void TFMOptions::BuildPages()
{
    TVPages = Named(new QTreeWidget, "TVPages");
    TVPages->setHeaderHidden(true);
    TVPages->setRootIsDecorated(false);
    TVPages->setAccessibleName(QStringLiteral("Pages"));
    TVPages->setMinimumWidth(127);
    STCategoryTitle = Named(new QLabel, "STCategoryTitle");
    STCategoryTitle->setAlignment(Qt::AlignCenter);
    STCategoryTitle->setAutoFillBackground(true);
    QPalette title = STCategoryTitle->palette();
    title.setColor(QPalette::Window, Qt::black);
    title.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    STCategoryTitle->setPalette(title);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setBold(true);
    STCategoryTitle->setFont(fixed);
    STCategoryTitle->setMinimumHeight(STCategoryTitle->fontMetrics().height() + 6);

    auto* pages = Named(new QTabWidget, "PCOptions");
    // Pages are chosen in the tree on the left. The hidden tabs still hold the captions from which
    // FormShow fills the tree and ShowPage sets the title.
    pages->tabBar()->hide();
    pages->setDocumentMode(true);
    pages->addTab(BuildPlayerPage(), QStringLiteral("Player"));
    pages->widget(0)->setObjectName(QStringLiteral("TSPlayer"));
    pages->addTab(BuildPlayBackPage(), QStringLiteral("PlayBack"));
    pages->widget(1)->setObjectName(QStringLiteral("TSPlayBack"));
    pages->addTab(BuildShortCutsPage(), QStringLiteral("ShortCuts"));
    pages->widget(2)->setObjectName(QStringLiteral("TSShortCuts"));
    pages->addTab(BuildFiltersPage(), QStringLiteral("Filters"));
    pages->widget(3)->setObjectName(QStringLiteral("TSFilters"));
    // Empty for now; BuildLanguages supplies the items each time the dialog is shown.
    RGLanguages = Named(new TQmRadioGroup(QString(), 3), "RGLanguages");
    auto* languages = new QWidget;
    (new QVBoxLayout(languages))->addWidget(RGLanguages);
    // layout() returns the base class QLayout, which has no addStretch, hence the cast.
    static_cast<QVBoxLayout*>(languages->layout())->addStretch(1);
    pages->addTab(languages, QStringLiteral("Languages"));
    pages->widget(4)->setObjectName(QStringLiteral("TSLanguages"));
    LVFileAssociations = Named(new QTreeWidget, "LVFileAssociations");
    LVFileAssociations->setHeaderLabels({ QStringLiteral("Ext"), QStringLiteral("Description") });
    LVFileAssociations->setRootIsDecorated(false);
    LVFileAssociations->setColumnWidth(0, 80);
    LVFileAssociations->setAccessibleName(QStringLiteral("File types"));
    auto* associations = new QWidget;
    (new QVBoxLayout(associations))->addWidget(LVFileAssociations);
    pages->addTab(associations, QStringLiteral("File Associations"));
    pages->widget(5)->setObjectName(QStringLiteral("TSFileAssociations"));
    PCOptions = pages;

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(STCategoryTitle);
    rightLayout->addWidget(pages, 1);
    auto* splitter = new QSplitter;
    splitter->addWidget(TVPages);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // One and a half times the width of a long caption. If the caption measures 100 pixels, the
    // tree gets 150 and the pages 600.
    const int treeWidth
        = TVPages->fontMetrics().horizontalAdvance(QStringLiteral("File Associations")) * 3 / 2;
    splitter->setSizes({ treeWidth, treeWidth * 4 });

    BtnOK = Named(new QPushButton(QStringLiteral("OK")), "BtnOK");
    BtnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    // With this layout the widgets created so far become children of the dialog. The loop over the
    // buttons below depends on that, because findChildren finds only what already belongs to the
    // dialog.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Only Ctrl+Enter stands for OK: a plain Enter, typed to end a field, would store every
    // page and rewrite the file associations. A dialog's push buttons take Enter by default.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, QmGuarded([this] { BtnOKClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Qt tells the two Enter keys apart: the main one is Key_Return, the one on the keypad is
    // Key_Enter with the keypad modifier. Each needs its own shortcut.
    for (const QKeySequence& keys : { QKeySequence(Qt::ControlModifier | Qt::Key_Return),
             QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter) }) {
        auto* ok = new QShortcut(keys, this);
        connect(ok, &QShortcut::activated, BtnOK, &QPushButton::click);
    }
    connect(TVPages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the tree is cleared, as FormShow does on every showing.
        if (item)
            ShowPage(TVPages->indexOfTopLevelItem(item));
    });
}

// Builds the page without a parent; addTab hands it to the tab widget. This holds for the other
// page builders too.
QWidget* TFMOptions::BuildPlayerPage()
{
    ChBAllowMultipleInstances = CheckBox("ChBAllowMultipleInstances", "Allow multiple instances");
    ChBOpenFilesInFullScreen = CheckBox("ChBOpenFilesInFullScreen", "Open files in fullscreen");
    auto* open = Named(new QGroupBox(QStringLiteral(" Open Options ")), "GBOpenOptions");
    auto* openLayout = new QVBoxLayout(open);
    openLayout->addWidget(ChBAllowMultipleInstances);
    openLayout->addWidget(ChBOpenFilesInFullScreen);

    RGBStatusBar = Named(new TQmRadioGroup(QStringLiteral(" Status Bar "), 2), "RGBStatusBar");
    // The order matters: LoadValues and BtnOKClick treat item 1 as showing only the file name.
    RGBStatusBar->SetItems(
        { QStringLiteral("Display full file path"), QStringLiteral("Display only file name") });

    ChBAlwaysOnTop = CheckBox("ChBAlwaysOnTop", "Always on top");
    ChBExitFullScreenAtTheEndOfPlayBack
        = CheckBox("ChBExitFullScreenAtTheEndOfPlayBack", "Exit fullscreen at the end of playback");
    ChBCloseAtTheEndOfPlayBack
        = CheckBox("ChBCloseAtTheEndOfPlayBack", "Close player at the end of playback");
    ChBShutDownAtTheEndOfPlayBack
        = CheckBox("ChBShutDownAtTheEndOfPlayBack", "Shutdown system at the end of playback");
    ChBRememberPlaylist = CheckBox("ChBRememberPlaylist", "Remember PlayList Files");
    auto* other = Named(new QGroupBox(QStringLiteral(" Other Options ")), "GBOtherOptions");
    auto* otherLayout = new QVBoxLayout(other);
    for (QCheckBox* box : { ChBAlwaysOnTop, ChBExitFullScreenAtTheEndOfPlayBack,
             ChBCloseAtTheEndOfPlayBack, ChBShutDownAtTheEndOfPlayBack, ChBRememberPlaylist })
        otherLayout->addWidget(box);
    // At most one of the two is checked; a box set by program acts as a click.
    connect(ChBCloseAtTheEndOfPlayBack, &QCheckBox::toggled, this, [this](bool checked) {
        // Reacting only to checking keeps the two handlers from calling each other in circles:
        // checking one box unchecks the other, whose handler then has nothing to do. Both may be
        // unchecked.
        if (checked)
            ChBShutDownAtTheEndOfPlayBack->setChecked(false);
    });
    connect(ChBShutDownAtTheEndOfPlayBack, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            ChBCloseAtTheEndOfPlayBack->setChecked(false);
    });

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(open);
    layout->addWidget(RGBStatusBar);
    layout->addWidget(other);
    layout->addStretch(1);
    return page;
}

QWidget* TFMOptions::BuildPlayBackPage()
{
    ChBRepeatPlayList = CheckBox("ChBRepeatPlayList", "Repeat playlist");
    CBZoom = Named(new QComboBox, "CBZoom");
    CBZoom->addItems(ZoomItems());
    SEVideoIncStep = Named(new QSpinBox, "SEVideoIncStep");
    // The spin boxes also clamp what LoadValues sets: a stored step of 0 appears as 1.
    SEVideoIncStep->setRange(1, 3600);
    SEAudioIncStep = Named(new QSpinBox, "SEAudioIncStep");
    SEAudioIncStep->setRange(1, 100);
    // A typed 0 turns into 1 when the editing ends, instead of going back to the value before it.
    for (QSpinBox* spin : { SEVideoIncStep, SEAudioIncStep })
        spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);

    auto* form = new QFormLayout;
    // Adds one line of the form: caption, field and unit. Caption and unit get object names of
    // their own, and the buddy ties the caption to its field.
    auto row = [&](const char* name, const char* caption, QWidget* field, const char* unit,
                   const char* unitName) {
        auto* label = Named(new QLabel(QString::fromUtf8(caption)), name);
        label->setBuddy(field);
        auto* line = new QHBoxLayout;
        line->addWidget(field);
        line->addWidget(Named(new QLabel(QString::fromUtf8(unit)), unitName));
        line->addStretch(1);
        form->addRow(label, line);
    };
    row("LblZoom", "Auto-zoom : ", CBZoom, "%", "LblZoomUnit");
    row("LblVideoIncStep", "Video inc. step : ", SEVideoIncStep, "sec", "LblVideoIncStepUnit");
    row("LblAudioIncStep", "Audio inc. step : ", SEAudioIncStep, "%", "LblAudioIncStepUnit");

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ChBRepeatPlayList);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

// Selecting a command copies its code into the key field, and the Set button writes the field back
// to the selected row. The settings are not touched here; that waits for OK.
QWidget* TFMOptions::BuildShortCutsPage()
{
    LVShortCuts = Named(new QTreeWidget, "LVShortCuts");
    LVShortCuts->setHeaderLabels({ QStringLiteral("Command"), QStringLiteral("ShortCut") });
    LVShortCuts->setRootIsDecorated(false);
    LVShortCuts->setColumnWidth(0, 185);
    LVShortCuts->setAccessibleName(QStringLiteral("Commands and their shortcuts"));
    auto* list = Named(new QGroupBox(QStringLiteral(" Shortcut List ")), "GBShortCutList");
    (new QVBoxLayout(list))->addWidget(LVShortCuts);

    STCommand = Named(new QLabel, "STCommand");
    HKShortCut = Named(new TQmHotKeyEdit, "HKShortCut");
    HKShortCut->setAccessibleName(QStringLiteral("Shortcut"));
    BtnSetShortCut = Named(new QPushButton(QStringLiteral("Set")), "BtnSetShortCut");
    STShortCutConflict = Named(new QLabel, "STShortCutConflict");
    // The message names every command sharing the shortcut and can get long, so it may wrap.
    STShortCutConflict->setWordWrap(true);
    STShortCutConflict->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* current = Named(new QGroupBox(QStringLiteral(" Current Shortcut ")), "GBCurrentShortCut");
    auto* form = new QFormLayout(current);
    auto* commandLabel = Named(new QLabel(QStringLiteral("Command : ")), "LblCommand");
    auto* keyLabel = Named(new QLabel(QStringLiteral("ShortCut : ")), "LblShortCut");
    keyLabel->setBuddy(HKShortCut);
    form->addRow(commandLabel, STCommand);
    auto* keyLine = new QHBoxLayout;
    keyLine->addWidget(HKShortCut, 1);
    keyLine->addWidget(BtnSetShortCut);
    form->addRow(keyLabel, keyLine);
    form->addRow(STShortCutConflict);

    connect(LVShortCuts, &QTreeWidget::currentItemChanged, this,
        QmGuarded([this] { LVShortCutsSelectItem(); }));
    connect(
        BtnSetShortCut, &QPushButton::clicked, this, QmGuarded([this] { BtnSetShortCutClick(); }));

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list, 1);
    layout->addWidget(current);
    return page;
}

// Builds the catalogue on the left and the user graphs on the right. Dragging, the button and
// activating a catalogue entry are three ways to add a filter, and all of them end in
// TVGraphListDragDrop.
QWidget* TFMOptions::BuildFiltersPage()
{
    RGVMRType = Named(new TQmRadioGroup(QStringLiteral(" VMR Type "), 2), "RGVMRType");
    // The position of an item is the type that VMRItemOf and VMRTypeOf exchange with the settings,
    // so reordering the items would change the meaning of stored values.
    RGVMRType->SetItems({ QStringLiteral("Default"), QStringLiteral("Overlay"),
        QStringLiteral("VMR7 windowless") });

    EFilterSearch = Named(new QLineEdit, "EFilterSearch");
    EFilterSearch->setPlaceholderText(
        Translate(QStringLiteral("S_SEARCH"), QStringLiteral("Search")));
    EFilterSearch->setClearButtonEnabled(true);
    EFilterSearch->setAccessibleName(QStringLiteral("Search system filters"));
    LBSysFilters = Named(new QListWidget, "LBSysFilters");
    // Sorting puts the rows in another order than SysFilters, which is why every row carries its
    // index.
    LBSysFilters->setSortingEnabled(true);
    LBSysFilters->setDragEnabled(true);
    // The list only gives entries away, and by copying, so a drag does not take the filter out of
    // the catalogue.
    LBSysFilters->setDragDropMode(QAbstractItemView::DragOnly);
    LBSysFilters->setDefaultDropAction(Qt::CopyAction);
    LBSysFilters->setAccessibleName(QStringLiteral("System filters"));
    BtnAddFilter = Named(new QPushButton(QStringLiteral("Add to graph")), "BtnAddFilter");
    BtnAddFilter->setToolTip(QStringLiteral("Adds the selected filter to the selected graph"));
    auto* system = Named(new QGroupBox(QStringLiteral(" System Filters ")), "GBSystemFilters");
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->addWidget(EFilterSearch);
    systemLayout->addWidget(LBSysFilters, 1);
    systemLayout->addWidget(BtnAddFilter);

    EGraphName = Named(new QLineEdit, "EGraphName");
    EFileExt = Named(new QLineEdit, "EFileExt");
    CBMediaType = Named(new QComboBox, "CBMediaType");
    CBMediaType->setAccessibleName(QStringLiteral("Media type"));
    BtnAdd = Named(new QPushButton(QStringLiteral("+")), "BtnAdd");
    BtnAdd->setAccessibleName(QStringLiteral("Add graph"));
    BtnAdd->setToolTip(QStringLiteral("Add graph"));
    TVGraphList = Named(new QTreeWidget, "TVGraphList");
    TVGraphList->setHeaderHidden(true);
    TVGraphList->setToolTip(QStringLiteral("Press DEL button to delete item"));
    TVGraphList->setAccessibleName(QStringLiteral("User graphs"));
    TVGraphList->setDragEnabled(true);
    TVGraphList->setAcceptDrops(true);
    TVGraphList->setDragDropMode(QAbstractItemView::DragDrop);
    // Both objects are watched because drag and drop events arrive at the viewport while key
    // presses arrive at the tree itself.
    TVGraphList->viewport()->installEventFilter(this);
    TVGraphList->installEventFilter(this);
    auto* graphs = Named(new QGroupBox(QStringLiteral(" User Graphs ")), "GBUserGraphs");
    auto* inputs = new QFormLayout;
    auto* nameLabel = Named(new QLabel(QStringLiteral("Name : ")), "LblGraphName");
    nameLabel->setBuddy(EGraphName);
    auto* extLabel = Named(new QLabel(QStringLiteral("Ext : ")), "LblFileExt");
    extLabel->setBuddy(EFileExt);
    inputs->addRow(nameLabel, EGraphName);
    auto* extLine = new QHBoxLayout;
    extLine->addWidget(EFileExt, 1);
    extLine->addWidget(CBMediaType);
    extLine->addWidget(BtnAdd);
    inputs->addRow(extLabel, extLine);
    auto* list = Named(new QGroupBox(QStringLiteral(" Graph List ")), "GBGraphList");
    (new QVBoxLayout(list))->addWidget(TVGraphList);
    auto* graphsLayout = new QVBoxLayout(graphs);
    graphsLayout->addLayout(inputs);
    graphsLayout->addWidget(list, 1);

    auto* splitter = new QSplitter;
    splitter->addWidget(system);
    splitter->addWidget(graphs);
    splitter->setChildrenCollapsible(false);

    connect(EFilterSearch, &QLineEdit::textChanged, this, [this] { FilterCatalogue(); });
    connect(BtnAdd, &QPushButton::clicked, this, QmGuarded([this] { BtnAddClick(); }));
    // The current node is read at the time of the click. Without one, TVGraphListDragDrop does
    // nothing.
    connect(BtnAddFilter, &QPushButton::clicked, this,
        QmGuarded([this] { TVGraphListDragDrop(TVGraphList->currentItem()); }));
    connect(LBSysFilters, &QListWidget::itemActivated, this,
        QmGuarded([this] { TVGraphListDragDrop(TVGraphList->currentItem()); }));

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(RGVMRType);
    layout->addWidget(splitter, 1);
    return page;
}

// Brings the tab at index to the front and takes the title from its caption. An index out of range
// is ignored; looking up an item that is not at the top level gives -1.
void TFMOptions::ShowPage(int index)
{
    QTabWidget* pages = PCOptions;
    if (index < 0 || index >= pages->count())
        return;
    pages->setCurrentIndex(index);
    STCategoryTitle->setText(pages->tabText(index));
}

void TFMOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program loads the settings. One that comes from the window
    // system, as after minimizing, would otherwise discard what the user has edited.
    if (!event->spontaneous())
        QmGuard([this] { FormShow(); });
}

// Rebuilds all lists, so that the dialog can be shown again. LoadValues comes last because it
// selects among the language items that BuildLanguages has just created.
void TFMOptions::FormShow()
{
    QTabWidget* pages = PCOptions;
    TVPages->clear();
    for (int i = 0; i < pages->count(); ++i)
        new QTreeWidgetItem(TVPages, { pages->tabText(i) });
    TVPages->setCurrentItem(TVPages->topLevelItem(0));
    // Called directly as well, so the first page and its title are set whether or not selecting
    // the row signals a change.
    ShowPage(0);

    BuildLanguages();
    BuildAssociations();

    // The rows hold indexes into SysFilters, so the list widget is cleared and refilled right
    // after the refresh.
    SysFilters.Refresh();
    LBSysFilters->clear();
    for (int i = 0; i < SysFilters.Count(); ++i) {
        auto* item = new QListWidgetItem(SysFilters.Items(i)->Name);
        // The link is set before the item enters the sorted list, where its row may differ from i.
        item->setData(LinkRole, i);
        item->setToolTip(GuidToString(SysFilters.Items(i)->CLSID));
        LBSysFilters->addItem(item);
    }
    // Applies a search text left over from an earlier showing to the new rows.
    FilterCatalogue();

    LoadValues();
}

// Copies the settings into the controls, group by group. A settings object may be null, and then
// its controls keep their present state.
void TFMOptions::LoadValues()
{
    if (PlayerSettingsObj) {
        ChBAllowMultipleInstances->setChecked(PlayerSettingsObj->AllowMultipleInstances);
        ChBOpenFilesInFullScreen->setChecked(PlayerSettingsObj->OpenFilesInFullScreen);
        RGBStatusBar->SetItemIndex(PlayerSettingsObj->DisplayFileName ? 1 : 0);
        ChBAlwaysOnTop->setChecked(PlayerSettingsObj->AlwaysOnTop);
        ChBExitFullScreenAtTheEndOfPlayBack->setChecked(
            PlayerSettingsObj->ExitFullScreenAtTheEndOfPlayBack);
        // Setting these boxes runs their toggled handlers. Should both be stored as true, the
        // second call unchecks the first box and the shutdown option remains.
        ChBCloseAtTheEndOfPlayBack->setChecked(PlayerSettingsObj->CloseAtTheEndOfPlayBack);
        ChBShutDownAtTheEndOfPlayBack->setChecked(PlayerSettingsObj->ShutDownAtTheEndOfPlayBack);
        ChBRememberPlaylist->setChecked(PlayerSettingsObj->RememberPlayList);
    }
    if (PlayBackSettingsObj) {
        ChBRepeatPlayList->setChecked(PlayBackSettingsObj->RepeatPlayList);
        CBZoom->setCurrentIndex(ZoomItemOf(PlayBackSettingsObj->AutoZoom));
        SEVideoIncStep->setValue(PlayBackSettingsObj->VideoIncStep);
        SEAudioIncStep->setValue(PlayBackSettingsObj->AudioIncStep);
    }
    if (FilterSettingsObj)
        RGVMRType->SetItemIndex(VMRItemOf(FilterSettingsObj->VMRType, RGVMRType->Count()));

    LVShortCuts->clear();
    if (ShortCuts) {
        for (int i = 0; i < ShortCuts->Count(); ++i) {
            const TQmShortCut* entry = ShortCuts->Items(i);
            auto* row = new QTreeWidgetItem(LVShortCuts,
                { entry->Caption, entry->ShortCut ? ShortCutToText(entry->ShortCut) : QString() });
            // The row remembers which entry of ShortCuts it stands for, and separately the code,
            // which BtnSetShortCutClick may change without touching that entry.
            row->setData(0, LinkRole, i);
            row->setData(0, CodeRole, QString::number(entry->ShortCut));
        }
    }

    if (FilterSettingsObj)
        WorkGraphs.Assign(FilterSettingsObj->UserGraphs);
    // The nodes hold addresses of the objects in WorkGraphs, so the tree has to be rebuilt once
    // those have been assigned anew.
    RebuildGraphTree();

    int language = 0;
    if (OtherSettingsObj) {
        // Leaves out folder and last extension, so "German.lng" is looked up as "German", in any
        // letter case.
        const QString wanted = QFileInfo(OtherSettingsObj->LangFile).completeBaseName();
        const QStringList items = RGLanguages->Items();
        // Starts at 1 because item 0 stands for no language. That item stays selected if the
        // setting is empty or its language is not in the list.
        for (int i = 1; i < items.size() && !wanted.isEmpty(); ++i) {
            if (items[i].compare(wanted, Qt::CaseInsensitive) == 0) {
                language = i;
                break;
            }
        }
    }
    RGLanguages->SetItemIndex(language);
}

void TFMOptions::BuildLanguages()
{
    // The entry for no language has to come first: LoadValues and LangFileOf both count on item 0.
    QStringList items { Translate(QStringLiteral("S_LANG_NONE"), QStringLiteral("(None)")) };
    items << LanguageFileNames();
    RGLanguages->SetItems(items);
}

void TFMOptions::BuildAssociations()
{
    // Keeps the wait pointer until the method returns.
    const TWaitCursor wait;
    LVFileAssociations->clear();
    QStringList types;
    GetVideoFileTypes(ProgID, types);
    for (const QString& entry : types) {
        // An entry has the form name=value. The value's first character tells whether the type is
        // associated, the second is skipped and the rest is the description: "avi=1 Video" gives a
        // checked row "avi" with the description "Video".
        const int equals = int(entry.indexOf(QLatin1Char('=')));
        const QString value = entry.mid(equals + 1);
        auto* row = new QTreeWidgetItem(LVFileAssociations, { entry.left(equals), value.mid(2) });
        const Qt::CheckState shown
            = value.startsWith(QLatin1Char('1')) ? Qt::Checked : Qt::Unchecked;
        row->setCheckState(0, shown);
        // The state as loaded, with which ApplyAssociations later finds the rows the user changed.
        row->setData(0, LinkRole, int(shown));
        // The extensions of one type may not fit the narrow column; the tool tip shows them in
        // full.
        row->setToolTip(0, entry.left(equals));
    }
}

// Collects the changed rows in one object and commits them together at the end. That object is
// created at the first changed row, so without a change neither it nor a commit comes about.
void TFMOptions::ApplyAssociations()
{
    // Only the rows the user changed: an untouched row leaves the user's choices for its type
    // as they are.
    std::unique_ptr<TQmAssociationChanges> changes;
    const QString program = QCoreApplication::applicationFilePath();
    for (int i = 0; i < LVFileAssociations->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = LVFileAssociations->topLevelItem(i);
        const Qt::CheckState state = row->checkState(0);
        // A row switched on and off again equals its loaded state and is skipped like an untouched
        // one.
        if (state == Qt::CheckState(row->data(0, LinkRole).toInt()))
            continue;
        if (!changes)
            changes = std::make_unique<TQmAssociationChanges>();
        // A row stands for one MIME type; any of its extensions names it.
        const QString ext = row->text(0).section(QLatin1Char(' '), 0, 0);
        // The first word of the row's text stands for the type: a row "mpg mpeg mpe" is passed on
        // as "mpg".
        if (state == Qt::Checked)
            changes->AssociateExtension(ProgID, AppName, program, ext);
        else
            changes->UnassociateExtension(ProgID, AppName, ext);
    }
    if (changes)
        changes->Commit();
}

// Shows the selected command in the editor. The code comes from the row and not from the settings,
// so a shortcut set a moment ago and not yet stored is shown. Clearing the list leaves no current
// row, and the method returns.
void TFMOptions::LVShortCutsSelectItem()
{
    QTreeWidgetItem* row = LVShortCuts->currentItem();
    if (!row)
        return;
    STCommand->setText(row->text(0));
    bool ok = false;
    const uint code = row->data(0, CodeRole).toString().toUInt(&ok);
    // A code that cannot be read as a number counts as no shortcut.
    HKShortCut->SetHotKey(ok ? std::uint16_t(code) : 0);
    ShowShortCutConflict();
}

// Writes the key field into the selected row. Text and code change together, since the text is for
// the user while BtnOKClick stores the code. An empty field, code 0, removes the shortcut.
void TFMOptions::BtnSetShortCutClick()
{
    QTreeWidgetItem* row = LVShortCuts->currentItem();
    if (!row)
        return;
    const std::uint16_t code = HKShortCut->HotKey();
    row->setText(1, code ? ShortCutToText(code) : QString());
    row->setData(0, CodeRole, QString::number(code));
    // Sharing a shortcut is reported but not prevented.
    ShowShortCutConflict();
}

// Compares the codes as they stand in the rows, unsaved changes included. If rows 1 and 4 share a
// code and row 4 is selected, the message names row 1 as the sharer and also as the one that gets
// the shortcut. With row 1 selected it names row 4 as the sharer and still row 1 as the first.
void TFMOptions::ShowShortCutConflict()
{
    QList<std::uint16_t> codes;
    for (int i = 0; i < LVShortCuts->topLevelItemCount(); ++i)
        codes << std::uint16_t(LVShortCuts->topLevelItem(i)->data(0, CodeRole).toString().toUInt());
    // Without a current row this is -1, for which ShortCutSharers returns nothing and the message
    // is cleared.
    const int current = LVShortCuts->indexOfTopLevelItem(LVShortCuts->currentItem());
    const QList<int> sharers = ShortCutSharers(codes, current);
    if (sharers.isEmpty()) {
        STShortCutConflict->clear();
        return;
    }
    QStringList names;
    for (int i : sharers)
        names << QLatin1Char('"') + LVShortCuts->topLevelItem(i)->text(0) + QLatin1Char('"');
    // The sharers are in ascending order, so the smaller of the first sharer and the current row
    // is the first of the whole group.
    const QString first = LVShortCuts->topLevelItem(std::min(current, sharers.front()))->text(0);
    STShortCutConflict->setText(TranslateFormat(QStringLiteral("S_SHORTCUT_SHARED"),
        QStringLiteral("%s has this shortcut too. Only \"%s\", first in the list, gets it."),
        { names.join(QStringLiteral(", ")), first }));
}

// Hides the rows that do not contain the search text, in any letter case. Since they are not
// removed, an emptied search field brings them all back without a new reading of the filters.
// Spaces around the text do not count.
void TFMOptions::FilterCatalogue()
{
    const QString wanted = EFilterSearch->text().trimmed();
    for (int i = 0; i < LBSysFilters->count(); ++i) {
        QListWidgetItem* item = LBSysFilters->item(i);
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
    }
}

void TFMOptions::ClearGraphInputs()
{
    EGraphName->clear();
    EFileExt->clear();
    // Returns to video as the starting choice; if the list had no such name, nothing would be
    // selected.
    CBMediaType->setCurrentIndex(CBMediaType->findText(MediaTypeToName(mtVideo)));
}

// The tree has two levels, graphs and their filters. A filter node leads to its parent, so the
// caller may pass either kind. The address is valid only while WorkGraphs holds the object, which
// is why every method that removes a graph or filter removes its node too.
TUserGraph* TFMOptions::GraphOfNode(QTreeWidgetItem* node) const
{
    if (!node)
        return nullptr;
    QTreeWidgetItem* top = node->parent() ? node->parent() : node;
    return reinterpret_cast<TUserGraph*>(top->data(0, LinkRole).value<quintptr>());
}

void TFMOptions::RebuildGraphTree()
{
    GraphTreeActive = false;
    TVGraphList->clear();
    for (const auto& graph : WorkGraphs) {
        // A graph "Movies" for the extension "avi" appears as "Movies (*.avi)". The name is joined
        // on outside the format, so a percent sign in it is not taken for a placeholder.
        auto* node = new QTreeWidgetItem(
            TVGraphList, { graph->Name + QmFormat(QStringLiteral(" (*.%s)"), { graph->Ext }) });
        // The node stores a bare address; the object still belongs to WorkGraphs. Names would not
        // do as links, because they may repeat.
        node->setData(0, LinkRole, quintptr(graph.get()));
        for (const auto& filter : graph->Filters) {
            auto* child = new QTreeWidgetItem(node, { filter->Name });
            child->setData(0, LinkRole, quintptr(filter.get()));
        }
        node->setExpanded(true);
    }
    GraphTreeActive = true;
}

void TFMOptions::BtnAddClick()
{
    // Missing input is reported by a message, with the focus already in the field to be filled.
    if (EGraphName->text().trimmed().isEmpty()) {
        EGraphName->setFocus();
        QMessageBox::critical(this, windowTitle(),
            Translate(QStringLiteral("S_GRAPH_NAME_REQ"),
                QStringLiteral("Graph name must be filled in!")));
        return;
    }
    if (EFileExt->text().trimmed().isEmpty()) {
        EFileExt->setFocus();
        QMessageBox::critical(this, windowTitle(),
            Translate(QStringLiteral("S_FILE_EXT_REQ"),
                QStringLiteral("File extension must be filled in!")));
        return;
    }
    // Names and extensions have to be unique among the graphs. Both are checked before the new
    // graph is created.
    if (WorkGraphs.IndexOfName(EGraphName->text()) >= 0)
        RaiseTranslated(QStringLiteral("S_ERR_GRAPGH_EXISTS"),
            QStringLiteral("Graph with this name already exists!"));
    if (WorkGraphs.IndexOfExt(EFileExt->text()) >= 0)
        RaiseTranslated(
            QStringLiteral("S_ERR_EXT_EXISTS"), QStringLiteral("This extension already exists!"));
    auto graph = std::make_unique<TUserGraph>();
    graph->Name = EGraphName->text();
    graph->MediaType = NameToMediaType(CBMediaType->currentText());
    graph->Ext = EFileExt->text();
    WorkGraphs.Add(std::move(graph));
    // Rebuilding gives the new graph its node and link; the inputs are emptied only after the
    // graph has been added.
    RebuildGraphTree();
    ClearGraphInputs();
}

// Adds the filter selected in the catalogue at the end of the graph to which node belongs.
// Dropping on a particular filter therefore makes no difference to its place. Without a selection
// or a node nothing happens.
void TFMOptions::TVGraphListDragDrop(QTreeWidgetItem* node)
{
    QListWidgetItem* selected = LBSysFilters->currentItem();
    TUserGraph* graph = GraphOfNode(node);
    if (!selected || !graph)
        return;
    const TDSFilter* entry = SysFilters.Items(selected->data(LinkRole).toInt());
    auto filter = std::make_unique<TQmGraphFilter>();
    filter->Name = entry->Name;
    filter->CLSID = entry->CLSID;
    // Taken before the move, after which filter is empty. The object itself keeps its address
    // inside the list.
    const TQmGraphFilter* added = filter.get();
    graph->Filters.Add(std::move(filter));
    QTreeWidgetItem* top = node->parent() ? node->parent() : node;
    // The new node goes last among the graph's filters. Nodes and Filters have to stay in the same
    // order, because MoveGraphFilter uses the position in the tree as the position in the list.
    auto* child = new QTreeWidgetItem(top, { added->Name });
    child->setData(0, LinkRole, quintptr(added));
    top->setExpanded(true);
    // Makes the added filter current, so Delete or Ctrl+Up acts on it at once.
    TVGraphList->setCurrentItem(child);
}

void TFMOptions::TVGraphListDelete()
{
    QTreeWidgetItem* node = TVGraphList->currentItem();
    if (!node)
        return;
    // Each node deletes the object it is linked to: names need not be unique in a stored list.
    TUserGraph* graph = GraphOfNode(node);
    if (QTreeWidgetItem* top = node->parent()) {
        // The position is looked up first, because the link is read from the node that is about to
        // be deleted.
        const int index = graph->Filters.IndexOf(
            reinterpret_cast<const TQmGraphFilter*>(node->data(0, LinkRole).value<quintptr>()));
        // takeChild releases the node from the tree, so it has to be deleted here.
        delete top->takeChild(top->indexOfChild(node));
        if (index >= 0)
            graph->Filters.Delete(index);
        return;
    }
    const int index = WorkGraphs.IndexOf(graph);
    // Deleting a graph's node deletes the nodes of its filters with it; the graph itself follows
    // from WorkGraphs.
    delete TVGraphList->takeTopLevelItem(TVGraphList->indexOfTopLevelItem(node));
    if (index >= 0)
        WorkGraphs.Delete(index);
}

// Moves a filter by direction places within its graph: the keys pass -1 or 1, a drop may pass
// more. A graph node, a null node or a target beyond either end changes nothing.
void TFMOptions::MoveGraphFilter(QTreeWidgetItem* node, int direction)
{
    QTreeWidgetItem* top = node ? node->parent() : nullptr;
    if (!top)
        return;
    TUserGraph* graph = GraphOfNode(node);
    const int from = top->indexOfChild(node);
    const int to = from + direction;
    if (to < 0 || to >= top->childCount())
        return;
    graph->Filters.Move(from, to);
    // The node is taken out before it is inserted, so the target counts in the shortened list.
    // Moving A from 0 to 2 in A, B, C leaves B, C, and inserting at 2 gives B, C, A.
    top->insertChild(to, top->takeChild(from));
    // Taking the node out makes another one current. Selecting it again lets a repeated Ctrl+Up
    // carry the same filter further.
    TVGraphList->setCurrentItem(node);
}

// Handles the keys of the graph tree and the drag events of its viewport. Returning true keeps Qt
// from handling the event again; what is not treated here goes to the base class.
bool TFMOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TVGraphList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            QmGuard([this] { TVGraphListDelete(); });
            // The key is consumed even if no node was selected.
            return true;
        }
        // The order of a graph's filters is the order of its chain: Ctrl+Up and Ctrl+Down move
        // one, as dragging it does.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            && key->modifiers() == Qt::ControlModifier) {
            MoveGraphFilter(TVGraphList->currentItem(), key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    if (watched != TVGraphList->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events. The
        // position is relative to the viewport, as itemAt expects.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        QTreeWidgetItem* node = TVGraphList->itemAt(drag->position().toPoint());
        // The source is null when the drag comes from another program, and such a drag is refused.
        const bool fromCatalogue = drag->source()
            && drag->source()->objectName().compare(
                   QStringLiteral("LBSysFilters"), Qt::CaseInsensitive)
                == 0;
        QTreeWidgetItem* dragged = TVGraphList->currentItem();
        // Only a filter can be reordered, which the test for a parent ensures, and only within its
        // own graph.
        const bool reorder = drag->source() == TVGraphList && dragged && dragged->parent() && node
            && GraphOfNode(node) == GraphOfNode(dragged);
        if (node && (fromCatalogue || reorder))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Otherwise the tree would go on to decide about the drag by its own rules.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QTreeWidgetItem* node = TVGraphList->itemAt(drop->position().toPoint());
        QmGuard([&] {
            if (drop->source() == TVGraphList) {
                QTreeWidgetItem* dragged = TVGraphList->currentItem();
                if (dragged && dragged->parent() && node
                    && GraphOfNode(node) == GraphOfNode(dragged)) {
                    // Onto a filter: take its place; onto the graph: go first.
                    const int to = node->parent() ? node->parent()->indexOfChild(node) : 0;
                    // Positions are turned into a distance: a filter at 3 dropped on the one at 1
                    // moves by -2. Dropped on itself, it moves by 0 and the order stays.
                    const int from = dragged->parent()->indexOfChild(dragged);
                    MoveGraphFilter(dragged, to - from);
                }
            } else if (node) {
                TVGraphListDragDrop(node);
            }
        });
        // After a drag that ends as a move, the view that started it removes the dragged items.
        // The filter has already been moved here, so reporting a copy keeps its node in the tree.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TFMOptions::BtnOKClick()
{
    // The associations first: they are the one part that can fail, and a failure leaves the
    // settings and the associations as they were, behind the dialog that stays open.
    ApplyAssociations();
    if (PlayerSettingsObj) {
        PlayerSettingsObj->AllowMultipleInstances = ChBAllowMultipleInstances->isChecked();
        PlayerSettingsObj->OpenFilesInFullScreen = ChBOpenFilesInFullScreen->isChecked();
        // Item 1 is the file name alone; no selection counts as the full path.
        PlayerSettingsObj->DisplayFileName = RGBStatusBar->ItemIndex() == 1 ? 1 : 0;
        PlayerSettingsObj->AlwaysOnTop = ChBAlwaysOnTop->isChecked();
        PlayerSettingsObj->ExitFullScreenAtTheEndOfPlayBack
            = ChBExitFullScreenAtTheEndOfPlayBack->isChecked();
        PlayerSettingsObj->CloseAtTheEndOfPlayBack = ChBCloseAtTheEndOfPlayBack->isChecked();
        PlayerSettingsObj->ShutDownAtTheEndOfPlayBack = ChBShutDownAtTheEndOfPlayBack->isChecked();
        PlayerSettingsObj->RememberPlayList = ChBRememberPlaylist->isChecked();
    }
    if (PlayBackSettingsObj) {
        PlayBackSettingsObj->RepeatPlayList = ChBRepeatPlayList->isChecked();
        bool ok = false;
        // The items are plain numbers. With nothing selected the text is empty, the conversion
        // fails and 100 is stored.
        const int zoom = CBZoom->currentText().toInt(&ok);
        PlayBackSettingsObj->AutoZoom = ok ? zoom : 100;
        // Ctrl+Enter can arrive while the user is still typing in a spin box; this takes over the
        // pending text before the values are read.
        SEVideoIncStep->interpretText();
        SEAudioIncStep->interpretText();
        PlayBackSettingsObj->VideoIncStep = SEVideoIncStep->value();
        PlayBackSettingsObj->AudioIncStep = SEAudioIncStep->value();
    }
    if (ShortCuts) {
        for (int i = 0; i < LVShortCuts->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = LVShortCuts->topLevelItem(i);
            bool ok = false;
            const uint code = row->data(0, CodeRole).toString().toUInt(&ok);
            // The row's link finds the entry it was made from, so the codes return to the right
            // commands.
            ShortCuts->Items(row->data(0, LinkRole).toInt())->ShortCut
                = ok ? std::uint16_t(code) : 0;
        }
    }
    if (FilterSettingsObj) {
        // VMRTypeOf gives 0 to 3, which fits the narrow type.
        FilterSettingsObj->VMRType = quint8(VMRTypeOf(RGVMRType->ItemIndex()));
        FilterSettingsObj->UserGraphs.Assign(WorkGraphs);
    }
    if (OtherSettingsObj) {
        // Item 0 and no selection both store an empty name. The text is fetched only above 0,
        // since at() must not be given -1.
        const int item = RGLanguages->ItemIndex();
        OtherSettingsObj->LangFile
            = LangFileOf(item, item > 0 ? RGLanguages->Items().at(item) : QString());
    }
    // Closes the dialog after everything has been stored.
    accept();
}
