// Graph builder objects: user filter lists, their insertion, rendering and its failure.

#include "engine/QmFilterClass.h"
#include "engine/QmGraph.h"
#include "i18n/QmError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Builds a list entry as a user's settings would give it: a free name and the class of the filter
// to make.
TQmGraphFilter Entry(const QString& name, const QUuid& clsid)
{
    TQmGraphFilter filter;
    filter.Name = name;
    filter.CLSID = clsid;
    return filter;
}

// Derives the class from the factory's name, so the tests carry no identifiers of their own.
QUuid ClassOf(const char* factory) { return ClsidOfFactory(QString::fromLatin1(factory)); }

// The graphs that are published at the moment, one file each in the runtime directory.
QStringList PublishedGraphs()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .entryList({ QStringLiteral("FilterGraph *.dot") });
}

} // namespace

TEST(Graph, ADuplicateNameInAnyCaseIsRefusedAndAddsNothing)
{
    TQmMediaGraph graph(nullptr);
    graph.AddUserFilter(Entry(QStringLiteral("Flip"), ClassOf("videoflip")));
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too. FAIL stops
    // the test if nothing is thrown.
    try {
        graph.AddUserFilter(Entry(QStringLiteral("FLIP"), ClassOf("videobalance")));
        FAIL() << "no error";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.Message, QStringLiteral("Filter \"FLIP\" already exists!"));
    }
    ASSERT_EQ(graph.Filters.Count(), 1);
    // The entry that remains is the first one: its class is still videoflip, not the videobalance
    // of the refused entry.
    EXPECT_EQ(graph.Filters.Items(0)->CLSID, ClassOf("videoflip"));
}

TEST(Graph, EveryEntryBecomesAFilterUnderItsNameAndUnknownClassesAreSkipped)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    TQmMediaGraph graph(nullptr);
    graph.AddUserFilter(Entry(QStringLiteral("Flip A"), ClassOf("videoflip")));
    // A freshly made identifier belongs to no factory, so no filter can be made for this entry.
    graph.AddUserFilter(Entry(QStringLiteral("Missing"), QUuid::createUuid()));
    graph.AddUserFilter(Entry(QStringLiteral("Flip B"), ClassOf("videoflip")));
    // Inserts the listed filters without rendering, which is why the count at the end is two and
    // includes no renderer.
    graph.InsertFilters(tone);
    const auto builder = graph.GetGraphBuilder();
    EXPECT_EQ(
        builder->FindFilterByName(QStringLiteral("Flip A")).GetClassID(), ClassOf("videoflip"));
    EXPECT_EQ(
        builder->FindFilterByName(QStringLiteral("Flip B")).GetClassID(), ClassOf("videoflip"));
    EXPECT_FALSE(builder->FindFilterByName(QStringLiteral("Missing")));
    EXPECT_EQ(builder->EnumFilters().size(), 2u);
}

TEST(Graph, AFileSourceEntryReadsTheItemAndRenderingStillWorks)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    TQmMediaGraph graph(nullptr);
    // The entry names just the class of a file source; the path it reads has to come from the item
    // being rendered.
    graph.AddUserFilter(Entry(QStringLiteral("File Source (Async.)"), CLSID_AsyncReader));
    graph.RenderMedia(tone, true);
    const auto builder = graph.GetGraphBuilder();
    const TQmFilter source = builder->FindFilterByName(QStringLiteral("File Source (Async.)"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source.GetClassID(), CLSID_AsyncReader);
    // A link on its first pin shows that the render reads through this source and did not leave it
    // standing beside another.
    EXPECT_TRUE(source.EnumPins().front().ConnectedTo());
    EXPECT_TRUE(builder->FindFilterByName(QStringLiteral("Audio Renderer")));
}

TEST(Graph, AnEmptyListRendersTheItemPlainly)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    TQmMediaGraph graph(nullptr);
    graph.RenderMedia(tone, true);
    EXPECT_TRUE(graph.GetGraphBuilder()->FindFilterByName(QStringLiteral("Audio Renderer")));
}

TEST(Graph, AFailedRenderReportsThenAbortsSilently)
{
    QM_REQUIRE_CLIP(random, QmMediaFixtures::RandomBytes());
    QStringList reported;
    TQmCustomGraph* sender = nullptr;
    // The callback gets the graph that failed and the whole text, and both are noted for the
    // checks below.
    TQmMediaGraph graph([&](TQmCustomGraph* from, const QString& text) {
        sender = from;
        reported << text;
    });
    // The failure is told through the callback first; the abort exception then unwinds without a
    // message of its own.
    EXPECT_THROW(graph.RenderMedia(random, true), EQmAbort);
    // Comparing whole lists also proves that the failure was reported once. The text is the
    // heading, the file and the cause.
    EXPECT_EQ(reported,
        QStringList { QStringLiteral("Failed to render Graph!\n\n") + random
            + QStringLiteral("\nThis is not a media file.") });
    EXPECT_EQ(sender, &graph);
}

TEST(Graph, IsPublishedWhileItLives)
{
    {
        TQmMediaGraph graph(nullptr);
        // Expects exactly one, so no other graph may be published in this directory while the test
        // runs. The graph withdraws its file when it is destroyed at the end of the scope.
        EXPECT_EQ(PublishedGraphs().size(), 1);
    }
    EXPECT_TRUE(PublishedGraphs().isEmpty());
}
