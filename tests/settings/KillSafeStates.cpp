/*
 * Fills the settings objects and a play list with one of two states, 0 or 1, that differ in nearly
 * every value and in the length of two lists. A saved file can thus be recognised as one state or
 * the other, and a mixture of both stands out. FillSettings works on the global settings objects,
 * which must have been created before, and passes the stored play list on to FillPlayList, which
 * also serves a list of the caller's own.
 */
#include "tests/settings/KillSafeStates.h"

#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"

#include <memory>

// Empties the list first, so repeated calls do not add up. Item 25 of state 1 becomes
// "/media/state1/folder 2/clip 25.mkv", since ten clips share a folder.
void FillPlayList(TQmPlayList& list, int state)
{
    list.Clear();
    // Long enough that writing the file takes a while.
    const int count = state == 0 ? 1500 : 2500;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<TQmPlayListItem>();
        item->FileName
            = QStringLiteral("/media/state%1/folder %2/clip %3.mkv").arg(state).arg(i / 10).arg(i);
        list.Add(std::move(item));
    }
    // Set after the items are in place, so both indexes, 7 of 1500 and 1200 of 2500, point at an
    // existing item.
    list.SetCurrListIndex(state == 0 ? 7 : 1200);
}

void FillSettings(int state)
{
    PlayerSettingsObj->AlwaysOnTop = state == 1;
    PlayerSettingsObj->DisplayFileName = static_cast<quint8>(state);
    PlayBackSettingsObj->AutoZoom = state == 0 ? 100 : 200;
    PlayBackSettingsObj->VideoIncStep = state == 0 ? 5 : 10;
    ShortCuts->Clear();
    for (int i = 0; i < 60; ++i) {
        auto shortCut = std::make_unique<TQmShortCut>();
        shortCut->Name = QStringLiteral("acCommand%1").arg(i);
        shortCut->Caption = QStringLiteral("Command %1 of state %2").arg(i).arg(state);
        // The state shifts every key by one: command 3 has 0x4003 in state 0 and 0x4004 in state
        // 1.
        shortCut->ShortCut = static_cast<TShortCut>(0x4000 + i + state);
        ShortCuts->Add(std::move(shortCut));
    }
    ColorCtrlSettingsObj->Brightness = state == 0 ? -10 : 10;
    OtherSettingsObj->Volume = state == 0 ? 30 : 70;
    OtherSettingsObj->LangFile = state == 0 ? QStringLiteral("German.lng") : QString();
    FillPlayList(*PlayListStore, state);
    FilterSettingsObj->VMRType = static_cast<quint8>(state + 1);
    FilterSettingsObj->UserGraphs.Clear();
    // State 0 gives five graphs and state 1 six, so a graph left over from the longer list shows
    // up in the shorter one.
    for (int i = 0; i < 5 + state; ++i) {
        auto graph = std::make_unique<TUserGraph>();
        graph->Name = QStringLiteral("Graph %1 of state %2").arg(i).arg(state);
        graph->Ext = QStringLiteral("x%1%2").arg(state).arg(i);
        FilterSettingsObj->UserGraphs.Add(std::move(graph));
    }
}
