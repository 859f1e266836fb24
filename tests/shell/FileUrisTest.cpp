// What a file manager's URI becomes where a file name enters the program.
#include "shell/QmFileUris.h"

#include <gtest/gtest.h>

namespace {

TEST(FileUris, LocalFileUrisBecomePathsAndEverythingElseStays)
{
    // A null string marks a row whose name must come back untouched. The check below asks isNull()
    // and not isEmpty(), so a row that expected an empty path would still be compared with one.
    const QString kept;
    const struct {
        QString Name;
        QString Path;
    } cases[] = {
        { QStringLiteral("file:///v/Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.mp4"),
            QStringLiteral("/v/Grüße aus Köln.mp4") },
        { QStringLiteral("file://localhost/v/a%23b%25.avi"), QStringLiteral("/v/a#b%.avi") },
        { QStringLiteral("FILE://LocalHost/v/a.avi"), QStringLiteral("/v/a.avi") },
        { QStringLiteral("file:/v/a.avi"), QStringLiteral("/v/a.avi") },
        // Typed by hand, not encoded.
        { QStringLiteral("file:///v/a b.avi"), QStringLiteral("/v/a b.avi") },
        { QStringLiteral("file://server/v/a.avi"), kept },
        { QStringLiteral("file://me@localhost/v/a.avi"), kept },
        { QStringLiteral("file:///v/a.avi?start=5"), kept },
        { QStringLiteral("file:///v/a.avi#t=5"), kept },
        { QStringLiteral("file:///v/a%00.avi"), kept },
        // Latin-1 bytes: no name of ours stands for them.
        { QStringLiteral("file:///v/K%F6ln.avi"), kept },
        { QStringLiteral("file:a.avi"), kept },
        { QStringLiteral("http://example.com/a%20b.avi"), kept },
        { QStringLiteral("dvd:///media/disc"), kept },
        { QStringLiteral("/v/a%20b.avi"), kept },
        { QStringLiteral("a.avi"), kept },
        { QString(), kept },
    };
    for (const auto& c : cases) {
        // For "/v/a%20b.avi" Path is null, so the result is compared with Name itself: a plain
        // path keeps its %20 as three ordinary characters.
        EXPECT_EQ(LocalFileName(c.Name), c.Path.isNull() ? c.Name : c.Path) << c.Name.toStdString();
    }
}

} // namespace
