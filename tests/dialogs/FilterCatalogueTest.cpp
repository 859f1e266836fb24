// The filter catalogue over GStreamer's registry: every factory, under the identifiers the
// graph uses, in the same order on every run.

#include "dialogs/DSFilters.h"
#include "engine/QmColorMixer.h"
#include "engine/QmFilterClass.h"
#include "tests/engine/EngineTestSupport.h"

#include <QHash>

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
        { "videoflip", ClsidOfFactory(QStringLiteral("videoflip")), "Video flipper" },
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

TEST(FilterCatalogue, NoTwoEntriesShareAName)
{
    TDSFilterList list;
    list.Refresh();
    QHash<QString, QString> factoryOf;
    for (const auto& filter : list) {
        const QString factory = FactoryOfClsid(filter->CLSID);
        EXPECT_FALSE(factoryOf.contains(filter->Name))
            << filter->Name.toStdString() << ": " << factoryOf.value(filter->Name).toStdString()
            << ", " << factory.toStdString();
        factoryOf.insert(filter->Name, factory);
    }
    // videotestsrc and the GL plugin's gltestsrc are both "Video test source".
    if (FactoryOfClsid(ClsidOfFactory(QStringLiteral("gltestsrc"))).isEmpty())
        GTEST_SKIP() << "the GL plugin is not installed";
    EXPECT_EQ(factoryOf.value(QStringLiteral("Video test source (videotestsrc)")),
        QStringLiteral("videotestsrc"));
    EXPECT_EQ(factoryOf.value(QStringLiteral("Video test source (gltestsrc)")),
        QStringLiteral("gltestsrc"));
    EXPECT_FALSE(factoryOf.contains(QStringLiteral("Video test source")));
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
