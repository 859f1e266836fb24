/*
 * Checks how ChoosePlayer turns a file name, a renderer mode and the user's graphs into a player
 * class and an optional set of filters. Each test fills its own graph list and compares the
 * answers, without opening a file or a window. FileExtension is tested alongside, because its
 * result is the key by which a graph is found.
 */
#include "app/PlayerChoice.h"

#include "settings/QmUserGraph.h"

#include <gtest/gtest.h>

namespace {

// The list takes ownership of the graph, so it has to outlive any choice that points into it.
void AddGraph(TUserGraphList& graphs, const QString& ext, TQmMediaType type)
{
    auto graph = std::make_unique<TUserGraph>();
    graph->Name = ext + QStringLiteral(" graph");
    graph->Ext = ext;
    graph->MediaType = type;
    graphs.Add(std::move(graph));
}

TEST(PlayerChoice, FollowsTheUserGraphTheExtensionAndTheRendererMode)
{
    TUserGraphList graphs;
    AddGraph(graphs, QStringLiteral("mkv"), mtVideo);
    AddGraph(graphs, QStringLiteral("ogg"), mtAudio);
    AddGraph(graphs, QStringLiteral("vob"), mtDVD);

    struct Case {
        const char* File;
        int VMRType;
        TQmPlayerClass Expected;
        bool WithFilters;
    };
    // Modes 1 and 2 select the overlay and VMR classes, and 0, 3 and 7 give the plain one.
    // Extensions match in any case, as a.MKV finds the mkv graph. An audio graph gives pcMDA
    // whatever the mode.
    const Case cases[] = {
        { "/v/a.avi", 0, pcMDA, false },
        { "/v/a.avi", 1, pcOverlayMDA, false },
        { "/v/a.avi", 2, pcVMRMDA, false },
        { "/v/a.avi", 3, pcMDA, false },
        { "/v/a.avi", 7, pcMDA, false },
        { "/d/VIDEO_TS/VIDEO_TS.IFO", 0, pcDVD, false },
        { "/d/video_ts/video_ts.ifo", 1, pcOverlayDVD, false },
        { "/d/film.RatDVD", 2, pcVMRDVD, false },
        { "/v/a.MKV", 2, pcVMRMDA, true },
        { "/v/a.ogg", 1, pcMDA, true },
        { "/v/a.ogg", 2, pcMDA, true },
        { "/d/x.vob", 1, pcOverlayDVD, true },
        { "/v/noextension", 1, pcOverlayMDA, false },
    };
    for (const Case& c : cases) {
        const TQmPlayerChoice choice = ChoosePlayer(QString::fromLatin1(c.File), c.VMRType, graphs);
        EXPECT_EQ(choice.PlayerClass, c.Expected) << c.File << " " << c.VMRType;
        EXPECT_EQ(choice.Filters != nullptr, c.WithFilters) << c.File;
    }
}

TEST(PlayerChoice, AnItemWithoutExtensionLooksUpTheEmptyExtension)
{
    TUserGraphList graphs;
    AddGraph(graphs, QString(), mtAudio);
    EXPECT_EQ(FileExtension(QStringLiteral("/v/plain")), QString());
    EXPECT_EQ(FileExtension(QStringLiteral("/v/a.b.mp4")), QStringLiteral("mp4"));
    // Only a dot in the last part of the path counts, not one in a folder name.
    EXPECT_EQ(FileExtension(QStringLiteral("/v.d/plain")), QString());
    const TQmPlayerChoice choice = ChoosePlayer(QStringLiteral("/v/plain"), 2, graphs);
    EXPECT_EQ(choice.PlayerClass, pcMDA);
    // Comparing addresses shows that the choice refers to the list's own filters and not to a
    // copy.
    EXPECT_EQ(choice.Filters, &graphs.Items(0)->Filters);
}

} // namespace
