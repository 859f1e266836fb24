#pragma once

// The options dialog: player behaviour, playback steps and zoom, the commands' shortcuts, the
// renderer mode and the user graphs, the interface language and the file associations. It
// reads the settings objects when shown and writes them back only on OK; the user graphs are
// edited on a private copy that replaces the stored list on OK.

#include "dialogs/DSFilters.h"
#include "settings/QmUserGraph.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFilterSettings;
class TOtherSettings;
class TPlayBackSettings;
class TPlayerSettings;
class TQmHotKeyEdit;
class TQmRadioGroup;
class TQmShortCutList;

// The rules of the dialog's values, apart from its widgets.
namespace QmOptionsRules {
// The zoom items and the one a stored value shows: its own, else "150".
QStringList ZoomItems();
int ZoomItemOf(int autoZoom);
// The renderer item a stored VMRType selects (3 and beyond: the last item), and the type an
// item stores.
int VMRItemOf(int vmrType, int itemCount);
int VMRTypeOf(int item);
// The stored language file of a language item (0 is "(None)").
QString LangFileOf(int item, const QString& text);
// The other entries of codes, in list order, that share the code of entry index; none for 0.
QList<int> ShortCutSharers(const QList<std::uint16_t>& codes, int index);
} // namespace QmOptionsRules

class TFMOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFMOptions(QWidget* owner);
    ~TFMOptions() override;

    // Set by the caller before the dialog is shown; not owned.
    TPlayBackSettings* PlayBackSettingsObj = nullptr;
    TPlayerSettings* PlayerSettingsObj = nullptr;
    TQmShortCutList* ShortCuts = nullptr;
    TFilterSettings* FilterSettingsObj = nullptr;
    TDSFilterList SysFilters;
    TUserGraphList WorkGraphs;
    TOtherSettings* OtherSettingsObj = nullptr;
    bool GraphTreeActive = false;

    QTreeWidget* TVPages = nullptr;
    QLabel* STCategoryTitle = nullptr;
    QTabWidget* PCOptions = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    // Player
    QCheckBox* ChBAllowMultipleInstances = nullptr;
    QCheckBox* ChBOpenFilesInFullScreen = nullptr;
    TQmRadioGroup* RGBStatusBar = nullptr;
    QCheckBox* ChBAlwaysOnTop = nullptr;
    QCheckBox* ChBExitFullScreenAtTheEndOfPlayBack = nullptr;
    QCheckBox* ChBCloseAtTheEndOfPlayBack = nullptr;
    QCheckBox* ChBShutDownAtTheEndOfPlayBack = nullptr;
    QCheckBox* ChBRememberPlaylist = nullptr;
    // PlayBack
    QCheckBox* ChBRepeatPlayList = nullptr;
    QComboBox* CBZoom = nullptr;
    QSpinBox* SEVideoIncStep = nullptr;
    QSpinBox* SEAudioIncStep = nullptr;
    // ShortCuts
    QTreeWidget* LVShortCuts = nullptr;
    QLabel* STCommand = nullptr;
    TQmHotKeyEdit* HKShortCut = nullptr;
    QPushButton* BtnSetShortCut = nullptr;
    QLabel* STShortCutConflict = nullptr;
    // Filters
    TQmRadioGroup* RGVMRType = nullptr;
    QLineEdit* EFilterSearch = nullptr;
    QListWidget* LBSysFilters = nullptr;
    QPushButton* BtnAddFilter = nullptr;
    QLineEdit* EGraphName = nullptr;
    QLineEdit* EFileExt = nullptr;
    QComboBox* CBMediaType = nullptr;
    QPushButton* BtnAdd = nullptr;
    QTreeWidget* TVGraphList = nullptr;
    // Languages
    TQmRadioGroup* RGLanguages = nullptr;
    // File Associations
    QTreeWidget* LVFileAssociations = nullptr;

    void FormShow();
    void BtnOKClick();
    void BtnSetShortCutClick();
    void LVShortCutsSelectItem();
    void BtnAddClick();
    // Appends the selected catalogue entry to the graph of node (a graph or one of its filters);
    // nothing without a selected entry or a node.
    void TVGraphListDragDrop(QTreeWidgetItem* node);
    // Deletes the selected node with what it stands for.
    void TVGraphListDelete();
    // Moves a filter node up (-1) or down (1) within its graph.
    void MoveGraphFilter(QTreeWidgetItem* node, int direction);
    void RebuildGraphTree();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    QWidget* BuildPlayerPage();
    QWidget* BuildPlayBackPage();
    QWidget* BuildShortCutsPage();
    QWidget* BuildFiltersPage();
    void ShowPage(int index);
    void LoadValues();
    void BuildLanguages();
    void BuildAssociations();
    // Binds the rows checked since the dialog was shown and gives back those unchecked, all or
    // none; EQmError when they cannot be written.
    void ApplyAssociations();
    void ShowShortCutConflict();
    void FilterCatalogue();
    void ClearGraphInputs();
    TUserGraph* GraphOfNode(QTreeWidgetItem* node) const;
};
