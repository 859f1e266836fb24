// The filter catalogue over GStreamer's registry: every factory, under the identifiers the
// graph uses, in the same order on every run.

#include "dialogs/DSFilters.h"
#include "engine/QmColorMixer.h"
#include "engine/QmFilterClass.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

const TDSFilter* Find(const TDSFilterList& list, const QUuid& clsid)
{
    for (const auto& filter : list) {
        if (filter->CLSID == clsid)
            return filter.get();
    }
    return nullptr;
}

} // namespace

TEST(FilterCatalogue, ListsFactoriesUnderTheIdentifiersTheGraphUses)
{
    TDSFilterList list;
    list.Refresh();
    ASSERT_GT(list.Count(), 50);

    struct TCase {
        const char* Factory;
        QUuid Clsid;
        const char* Name;
    };
    const TCase cases[] = {
        { "videobalance", ClsidOfFactory(QStringLiteral("videobalance")), "Video balance" },
        { "filesrc", CLSID_AsyncReader, "File Source" },
        { ColorMixerFactoryName, CLSID_OverlayMixer, "Qm Color Mixer" },
    };
    for (const TCase& c : cases) {
        const TDSFilter* entry = Find(list, c.Clsid);
        ASSERT_TRUE(entry) << c.Factory;
        EXPECT_EQ(entry->Name, QString::fromUtf8(c.Name));
        // What a user graph stores from the catalogue makes that very element again.
        const TQmFilter made = CreateFilter(entry->CLSID);
        ASSERT_TRUE(made) << c.Factory;
        EXPECT_EQ(made.GetClassID(), entry->CLSID);
        EXPECT_EQ(FactoryOfClsid(entry->CLSID), QString::fromUtf8(c.Factory));
    }
}

TEST(FilterCatalogue, IdentifiersAndOrderAreTheSameOnEveryRun)
{
    // Written down once: a user graph stored on another run or machine names the same factory.
    EXPECT_EQ(ClsidOfFactory(QStringLiteral("videobalance")),
        QUuid(QStringLiteral("{46F137D7-0520-5BC7-9BEA-941FC5161B41}")));

    TDSFilterList first;
    TDSFilterList second;
    first.Refresh();
    second.Refresh();
    ASSERT_EQ(first.Count(), second.Count());
    for (int i = 0; i < first.Count(); ++i) {
        EXPECT_EQ(first.Items(i)->CLSID, second.Items(i)->CLSID) << i;
        EXPECT_EQ(first.Items(i)->Name, second.Items(i)->Name) << i;
    }
    // Refreshing starts afresh.
    const int count = first.Count();
    first.Refresh();
    EXPECT_EQ(first.Count(), count);
}
