// The play-list panel's side of the play-list store.
#include "app/MainFM.h"
#include "app/QmFileUtils.h"
#include "controls/QmGuard.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QStyledItemDelegate>

void TFMMain::UpdatePlayListCaption()
{
    GBPlayList->setWindowTitle(QmFormat(
        Translate(QStringLiteral("S_CAP_PLAYLIST"), QStringLiteral(" PlayList (%d files) ")),
        { LBPlayList->count() }));
}

namespace {

// A line of the play-list; sorted by its file name without regard to case.
class TQmPlayListLine : public QListWidgetItem {
public:
    explicit TQmPlayListLine(const QString& fileName)
        : QListWidgetItem(fileName)
    {
    }

    bool operator<(const QListWidgetItem& other) const override
    {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

} // namespace

void TFMMain::AddPlayListLines(const QStringList& fileNames)
{
    for (const QString& fileName : fileNames)
        LBPlayList->addItem(new TQmPlayListLine(fileName));
}

void TFMMain::LoadPlayListPanel()
{
    LBPlayList->clear();
    for (int i = 0; i < PlayListStore->Count(); ++i)
        AddPlayListLines({ PlayListStore->Items(i)->FileName });
    PlayIndex = PlayListStore->CurrListIndex();
    LBPlayList->viewport()->update();
    UpdatePlayListCaption();
}

QStringList TFMMain::StorePlayListPanel()
{
    // The panel may hold a file twice (drops and additions are not checked); the store holds each
    // name once, so the first of equal names is kept and a later copy is left out, rather than
    // the save failing and the rest of the list being lost.
    PlayListStore->Clear();
    QStringList leftOut;
    int storedIndex = PlayIndex;
    for (int i = 0; i < LBPlayList->count(); ++i) {
        const QString name = LBPlayList->item(i)->text();
        const int first = PlayListStore->IndexOf(name);
        const int index = first >= 0 ? first : PlayListStore->Count();
        if (i == PlayIndex)
            storedIndex = index;
        if (first >= 0) {
            leftOut << name;
            continue;
        }
        auto item = std::make_unique<TQmPlayListItem>();
        item->FileName = name;
        PlayListStore->Add(std::move(item));
    }
    PlayListStore->SetCurrListIndex(storedIndex);
    return leftOut;
}

QString TFMMain::LeftOutLinesNotice(const QStringList& lines)
{
    // A box stays readable however many lines repeat.
    constexpr int Shown = 10;
    QStringList named = lines.mid(0, Shown);
    if (lines.size() > Shown)
        named << QStringLiteral("…");
    return Translate(QStringLiteral("S_PLAYLIST_LEFT_OUT"),
               QStringLiteral("The saved play-list holds each file once. These lines name a "
                              "file it holds already and were left out:"))
        + QStringLiteral("\n\n") + named.join(u'\n');
}

void TFMMain::KeepPlayingItem(const std::function<void()>& change)
{
    // The mark belongs to the line that plays, not to a row number: it follows that line to
    // wherever the change puts it.
    QListWidgetItem* playing
        = PlayIndex >= 0 && PlayIndex < LBPlayList->count() ? LBPlayList->item(PlayIndex) : nullptr;
    change();
    if (playing)
        PlayIndex = LBPlayList->row(playing);
    RedrawPlayList();
}

namespace {

// Draws the current line in red, and every line as its file name alone when the user asked for
// that; the selected line keeps the list's text colour.
class TQmPlayListDelegate : public QStyledItemDelegate {
public:
    explicit TQmPlayListDelegate(TFMMain* window)
        : QStyledItemDelegate(window)
        , Window(window)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (PlayerSettingsObj->DisplayFileName == 1)
            option->text = FileNamePart(option->text);
        const QColor text = index.row() == Window->PlayIndex
            ? QColor(255, 0, 0)
            : option->palette.color(QPalette::Text);
        option->palette.setColor(QPalette::Text, text);
        option->palette.setColor(QPalette::HighlightedText, text);
    }

private:
    TFMMain* Window;
};

} // namespace

void TFMMain::RedrawPlayList() { LBPlayList->viewport()->update(); }

void TFMMain::LBPlayListKeyDown(QKeyEvent* event)
{
    const int selected = LBPlayList->currentRow();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected < 0)
            return;
        ClosePlayer(false);
        PlayIndex = selected;
        RedrawPlayList();
        PlayItem(PlayIndex);
        return;
    case Qt::Key_Delete:
        if (selected < 0)
            return;
        // When the playing line goes, the line after it plays next: the mark moves to the line
        // before.
        if (selected == PlayIndex)
            --PlayIndex;
        KeepPlayingItem([&] { delete LBPlayList->takeItem(selected); });
        UpdatePlayListCaption();
        return;
    default:
        return;
    }
}

void TFMMain::LBPlayListDblClick(const QPoint& position)
{
    // A double click below the last line selects nothing: it only stops playback.
    if (!LBPlayList->indexAt(position).isValid())
        LBPlayList->setCurrentRow(-1);
    ClosePlayer(false);
    PlayIndex = LBPlayList->currentRow();
    RedrawPlayList();
    PlayItem(PlayIndex);
}

void TFMMain::acAddFileToListExecute()
{
    const QStringList files = ChooseMediaFiles(acAddFileToList->text());
    if (files.isEmpty())
        return;
    KeepPlayingItem([&] { AddPlayListLines(files); });
    UpdatePlayListCaption();
}

void TFMMain::acClearPlayListExecute()
{
    LBPlayList->clear();
    PlayIndex = 0;
    RedrawPlayList();
    UpdatePlayListCaption();
}

void TFMMain::acSortListExecute()
{
    const bool sorted = !LBPlayList->isSortingEnabled();
    KeepPlayingItem([&] {
        LBPlayList->setSortingEnabled(sorted);
        if (sorted)
            LBPlayList->sortItems();
    });
    acSortList->setChecked(sorted);
}

void TFMMain::MovePlayListLine(int step)
{
    const int from = LBPlayList->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= LBPlayList->count())
        return;
    // Sorted mode would put the line straight back.
    const bool sorted = LBPlayList->isSortingEnabled();
    LBPlayList->setSortingEnabled(false);
    QListWidgetItem* item = LBPlayList->takeItem(from);
    LBPlayList->insertItem(to, item);
    LBPlayList->setCurrentRow(to);
    LBPlayList->setSortingEnabled(sorted);
    if (PlayIndex == from)
        PlayIndex = to;
    else if (PlayIndex == to)
        PlayIndex = from;
    RedrawPlayList();
}

QString TFMMain::ChoosePlayListFile(bool save)
{
    QFileDialog dialog(this, save ? acSaveListToFile->text() : acLoadListFromFile->text());
    dialog.setNameFilters(
        { QStringLiteral("PlayList Files (*.qmp)"), QStringLiteral("All Files (*)") });
    dialog.setDefaultSuffix(QStringLiteral("qmp"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TFMMain::acLoadListFromFileExecute()
{
    const QString file = ChoosePlayListFile(false);
    if (file.isEmpty())
        return;
    LoadPlayListFile(file);
}

void TFMMain::LoadPlayListFile(const QString& file)
{
    PlayListStore->LoadFromFile(file);
    LoadPlayListPanel();
}

void TFMMain::acSaveListToFileExecute()
{
    const QString file = ChoosePlayListFile(true);
    if (file.isEmpty())
        return;
    SavePlayListFile(file);
}

void TFMMain::SavePlayListFile(const QString& file)
{
    const QStringList leftOut = StorePlayListPanel();
    PlayListStore->SaveToFile(file);
    if (!leftOut.isEmpty())
        QMessageBox::information(
            this, QApplication::applicationDisplayName(), LeftOutLinesNotice(leftOut));
}

void TFMMain::ConnectPlayListCommands()
{
    LBPlayList->setItemDelegate(new TQmPlayListDelegate(this));
    LBPlayList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LBPlayList, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PMPlayList->exec(LBPlayList->viewport()->mapToGlobal(at)); });
    Bind(acAddFileToList, [this] { acAddFileToListExecute(); });
    Bind(acClearPlayList, [this] { acClearPlayListExecute(); });
    Bind(acSortList, [this] { acSortListExecute(); });
    Bind(acLoadListFromFile, [this] { acLoadListFromFileExecute(); });
    Bind(acSaveListToFile, [this] { acSaveListToFileExecute(); });
    Bind(acPLItemUp, [this] { MovePlayListLine(-1); });
    Bind(acPLItemDown, [this] { MovePlayListLine(1); });
    LBPlayList->installEventFilter(this);
}
