#include "app/QmEarlyOpen.h"

#include "app/MainFM.h"
#include "app/QmFileUtils.h"
#include "engine/QmMedia.h"
#include "engine/QmVideoOutput.h"
#include "i18n/QmError.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/Settings.h"

namespace {

bool SameFilters(const TQmGraphFilterList& begun, const TQmGraphFilterList* filters)
{
    const int count = filters ? filters->Count() : 0;
    if (begun.Count() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (begun.Items(i)->Name != filters->Items(i)->Name
            || begun.Items(i)->CLSID != filters->Items(i)->CLSID)
            return false;
    }
    return true;
}

} // namespace

TQmEarlyOpen::~TQmEarlyOpen() = default;

std::unique_ptr<TQmEarlyOpen> TQmEarlyOpen::Begin(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return nullptr;
    // Objects of their own: the window's are loaded by the window, and a load of the graphs
    // adds to what is there.
    TFilterSettings filterSettings(QmRegistryKey, QStringLiteral("FILTERS"));
    TOtherSettings otherSettings(QmRegistryKey, QStringLiteral("OTHER"));
    QString argument;
    QStringList items;
    try {
        {
            TQmRegIniBatch batch(QmRegistryKey);
            filterSettings.Load();
            otherSettings.Load();
        }
        argument = CommandLineFileName(arguments.first());
        items = TFMMain::PlayListItemsOf({ argument });
    } catch (const EQmError&) {
        return nullptr;
    }
    if (items.isEmpty())
        return nullptr;
    // The video sink is chosen before the graph asks for it, with the user's setting.
    StartVideoOutputChoice(otherSettings.VideoOutput);

    auto early = std::make_unique<TQmEarlyOpen>();
    early->Argument = argument;
    early->Items = items;
    const TQmPlayerChoice choice
        = ChoosePlayer(items.first(), filterSettings.VMRType, filterSettings.UserGraphs);
    early->PlayerClass = choice.PlayerClass;
    if (choice.Filters)
        Assign(early->Filters, *choice.Filters);
    // Only a file player can begin an open; a disc is opened once the window is there. Sound
    // alone starts at once, at the volume the window will show.
    early->Player = CreatePlayerOf(choice.PlayerClass, nullptr);
    auto* filePlayer = dynamic_cast<TQmMDAPlayer*>(early->Player.get());
    if (!filePlayer || !filePlayer->Begin(items.first(), choice.Filters, otherSettings.Volume))
        return nullptr;
    return early;
}

std::unique_ptr<TQmCustomPlayer> TQmEarlyOpen::Take(
    const QString& name, const TQmPlayerChoice& choice)
{
    if (name != Items.first() || choice.PlayerClass != PlayerClass
        || !SameFilters(Filters, choice.Filters))
        return nullptr;
    return std::move(Player);
}
