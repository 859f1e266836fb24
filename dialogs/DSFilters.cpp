#include "dialogs/DSFilters.h"

#include "engine/QmFilterClass.h"

void TDSFilterList::Refresh()
{
    Clear();
    if (!InitMediaFramework())
        return;
    for (const TQmFilterClass& found : EnumFilterClasses()) {
        auto filter = std::make_unique<TDSFilter>();
        filter->Name = found.DisplayName;
        filter->CLSID = found.Clsid;
        Add(std::move(filter));
    }
}
