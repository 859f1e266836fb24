// The play-list panel's side of the play-list store.
#include "app/MainFM.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"

#include <QDockWidget>
#include <QListWidget>

void TFMMain::UpdatePlayListCaption()
{
    GBPlayList->setWindowTitle(QmFormat(
        Translate(QStringLiteral("S_CAP_PLAYLIST"), QStringLiteral(" PlayList (%d files) ")),
        { LBPlayList->count() }));
}

void TFMMain::LoadPlayListPanel()
{
    LBPlayList->clear();
    for (int i = 0; i < PlayListStore->Count(); ++i)
        LBPlayList->addItem(PlayListStore->Items(i)->FileName);
    PlayIndex = PlayListStore->CurrListIndex();
    LBPlayList->viewport()->update();
    UpdatePlayListCaption();
}

void TFMMain::StorePlayListPanel()
{
    PlayListStore->Clear();
    for (int i = 0; i < LBPlayList->count(); ++i) {
        auto item = std::make_unique<TQmPlayListItem>();
        item->FileName = LBPlayList->item(i)->text();
        PlayListStore->Add(std::move(item));
    }
    PlayListStore->SetCurrListIndex(PlayIndex);
}
