/*
 * Checks the one-line text form of a user graph: name, media type, extension and filters, parted
 * by bars, with each filter written as name=GUID and the filters joined by semicolons. The tests
 * build a graph or load one from text, save it again and compare, so reading and writing are
 * checked against each other. A malformed text must raise an error and leave the filters read
 * before it in the graph. The last test puts loaded graphs in a list, looks them up by extension
 * and name, and shows that a copied list shares nothing with its source.
 */
#include "SettingsTestSupport.h"
#include "settings/QmUserGraph.h"

namespace {

const char* const GuidA = "{E436EBB5-524F-11CE-9F53-0020AF0BA770}";
const char* const GuidB = "{B87BEB7B-8D29-423F-AE4D-6582C10175AC}";

// QUuid::fromString gives a null id for text it cannot read and raises nothing, so a mistyped guid
// would only show later, in the saved text.
void AddFilter(TUserGraph& graph, const QString& name, const char* guid)
{
    auto filter = std::make_unique<TQmGraphFilter>();
    filter->Name = name;
    filter->CLSID = QUuid::fromString(QLatin1String(guid));
    graph.Filters.Add(std::move(filter));
}

TEST(UserGraphTest, TextFormRoundTrip)
{
    TUserGraph graph;
    graph.Name = QStringLiteral("Clip");
    graph.Ext = QStringLiteral("avi");
    EXPECT_EQ(graph.SaveToString(), QStringLiteral("Clip|0|avi|"));

    // The 2 in the expected text below is mtDVD, not the number of filters, which happens to be
    // two as well.
    graph.MediaType = mtDVD;
    AddFilter(graph, QStringLiteral("Décodeur"), GuidA);
    AddFilter(graph, QStringLiteral("Renderer"), GuidB);
    const QString text = graph.SaveToString();
    EXPECT_EQ(text,
        QStringLiteral("Clip|2|avi|Décodeur=%1;Renderer=%2")
            .arg(QLatin1String(GuidA), QLatin1String(GuidB)));

    TUserGraph loaded;
    loaded.LoadFromString(text);
    EXPECT_EQ(loaded.SaveToString(), text);
    ASSERT_EQ(loaded.Filters.Count(), 2);
    EXPECT_EQ(loaded.Filters.Items(1)->CLSID, QUuid::fromString(QLatin1String(GuidB)));
}

TEST(UserGraphTest, ParsesWhatTheStoreHolds)
{
    const QString lower = QString::fromLatin1(GuidB).toLower();
    // An unknown media type, 5 or x, falls back to mtVideo and is saved as 0. A semicolon or bar
    // after the last filter is dropped on saving. The lower-case ids come back in upper case, so
    // saving writes the parsed id, not the text it came from.
    const struct {
        QString Text;
        TQmMediaType MediaType;
        int Filters;
        QString Saved;
    } cases[] = {
        { QStringLiteral("Clip|5|avi|"), mtVideo, 0, QStringLiteral("Clip|0|avi|") },
        { QStringLiteral("Clip|x|avi|"), mtVideo, 0, QStringLiteral("Clip|0|avi|") },
        { QStringLiteral("Song|1|mp3|"), mtAudio, 0, QStringLiteral("Song|1|mp3|") },
        { QStringLiteral("Clip|0|avi|A=%1;").arg(lower), mtVideo, 1,
            QStringLiteral("Clip|0|avi|A=%1").arg(QLatin1String(GuidB)) },
        { QStringLiteral("Clip|0|avi|A=%1|").arg(lower), mtVideo, 1,
            QStringLiteral("Clip|0|avi|A=%1").arg(QLatin1String(GuidB)) },
    };
    for (const auto& c : cases) {
        TUserGraph graph;
        graph.LoadFromString(c.Text);
        EXPECT_EQ(graph.MediaType, c.MediaType) << c.Text.toStdString();
        EXPECT_EQ(graph.Filters.Count(), c.Filters) << c.Text.toStdString();
        EXPECT_EQ(graph.SaveToString(), c.Saved);
    }
}

TEST(UserGraphTest, MalformedTextsRaiseAndKeepWhatWasRead)
{
    const QString a = QLatin1String(GuidA);
    // In the row with two semicolons, A is read, then the empty piece between them fails, so one
    // filter stays and B is never reached. A=B=GUID is split at its first equals sign, which
    // leaves B=GUID as the id. An id without braces is refused.
    const struct {
        QString Text;
        QString Error;
        int FiltersRead;
    } cases[] = {
        { QStringLiteral("Clip|0|avi"), QStringLiteral("Invalid graph format!"), 0 },
        { QStringLiteral("a|0|b|c|d"), QStringLiteral("Invalid graph format!"), 0 },
        { QString(), QStringLiteral("Invalid graph format!"), 0 },
        { QStringLiteral("Clip|0|avi|A=%1;;B=%1").arg(a),
            QStringLiteral("'' is not a valid GUID value"), 1 },
        { QStringLiteral("Clip|0|avi|A=B=%1").arg(a),
            QStringLiteral("'B=%1' is not a valid GUID value").arg(a), 0 },
        { QStringLiteral("Clip|0|avi|NoEquals"), QStringLiteral("'' is not a valid GUID value"),
            0 },
        { QStringLiteral("Clip|0|avi|A=E436EBB5-524F-11CE-9F53-0020AF0BA770"),
            QStringLiteral("'E436EBB5-524F-11CE-9F53-0020AF0BA770' is not a valid GUID value"), 0 },
    };
    for (const auto& c : cases) {
        TUserGraph graph;
        EXPECT_EQ(ErrorOf([&] { graph.LoadFromString(c.Text); }), c.Error) << c.Text.toStdString();
        EXPECT_EQ(graph.Filters.Count(), c.FiltersRead) << c.Text.toStdString();
    }
}

TEST(UserGraphTest, ListLookupsAndDeepCopy)
{
    TUserGraphList list;
    for (const char* text : { "Clip|0|avi|", "Other|1|AVI|", "Plain|0||" }) {
        auto graph = std::make_unique<TUserGraph>();
        graph->LoadFromString(QLatin1String(text));
        list.Add(std::move(graph));
    }
    AddFilter(*list.Items(0), QStringLiteral("A"), GuidA);
    // The extensions are avi, AVI and none: case is ignored and the first match wins, so 0. An
    // empty extension finds the graph without one.
    EXPECT_EQ(list.IndexOfExt(QStringLiteral("AVI")), 0);
    EXPECT_EQ(list.IndexOfExt(QString()), 2);
    EXPECT_EQ(list.IndexOfExt(QStringLiteral("mkv")), -1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("other")), 1);

    TUserGraphList copy;
    copy.Assign(list);
    // Changing a filter and then emptying the source would both show in the copy if it shared
    // objects with the source.
    list.Items(0)->Filters.Items(0)->Name = QStringLiteral("changed");
    list.Clear();
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(
        copy.Items(0)->SaveToString(), QStringLiteral("Clip|0|avi|A=%1").arg(QLatin1String(GuidA)));
    EXPECT_EQ(copy.Items(1)->MediaType, mtAudio);
}

} // namespace
