/*
 * Fills the catalogue in two passes: the first counts how often each display name occurs, the
 * second adds the entries and qualifies repeated names.
 */
#include "dialogs/DSFilters.h"

#include "engine/QmFilterClass.h"

#include <QHash>

void TDSFilterList::Refresh()
{
    // Cleared before the start is tried, so a failure leaves an empty list.
    Clear();
    if (!InitMediaFramework())
        return;
    const std::vector<TQmFilterClass> classes = EnumFilterClasses();
    QHash<QString, int> uses;
    for (const TQmFilterClass& found : classes)
        ++uses[found.DisplayName];
    for (const TQmFilterClass& found : classes) {
        auto filter = std::make_unique<TDSFilter>();
        filter->Name = uses.value(found.DisplayName) > 1
            ? found.DisplayName + QStringLiteral(" (") + found.Factory + QLatin1Char(')')
            : found.DisplayName;
        filter->CLSID = found.Clsid;
        Add(std::move(filter));
    }
}
