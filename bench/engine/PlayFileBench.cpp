// Plays one file to its end with the engine's file player and exits; play-file-bench.sh times
// the whole process against gst-play-1.0.
//   PlayFileBench [--videosink FACTORY] FILE
// With --videosink the sink comes in as a user filter, which the graph uses as its video
// renderer, so both players can be held to the same sink.

#include "engine/QmFilterClass.h"
#include "engine/QmMedia.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sink(QStringLiteral("videosink"), QStringLiteral("Video sink element"),
        QStringLiteral("factory"));
    parser.addOption(sink);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to play"));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    TQmGraphFilterList filters;
    if (parser.isSet(sink)) {
        auto filter = std::make_unique<TQmGraphFilter>();
        filter->Name = QStringLiteral("Video Sink");
        filter->CLSID = ClsidOfFactory(parser.value(sink));
        filters.Add(std::move(filter));
    }

    int result = 1;
    TQmMDAPlayer player(nullptr);
    player.OnError = [](TQmCustomPlayer*, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    };
    player.OnGraphEvent = [&](int code, int, int) {
        if (code == EC_COMPLETE || code == EC_ERRORABORT) {
            result = code == EC_COMPLETE ? 0 : 1;
            app.quit();
        }
    };
    try {
        player.Open(parser.positionalArguments().front(), &filters);
    } catch (const std::exception&) {
        return 1;
    }
    player.Play();
    app.exec();
    player.Close();
    return result;
}
