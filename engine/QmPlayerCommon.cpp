/*
 * Searches and rearranges filter graphs, converts volumes and publishes graph descriptions as
 * files. A published graph gets a cookie in a table that RevokeGraphFromRot clears again; files
 * left by dead processes are found by the process id in their names, so the name built at
 * registering and the pattern that reads it must agree. The searches walk filters and pins in
 * enumeration order, and the two mixer functions relink the pins around a filter.
 */
#include "engine/QmPlayerCommon.h"

#include "engine/QmColorMixer.h"
#include "engine/QmGstGraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <signal.h>

namespace {

struct TRotEntry {
    // Weak, so that a published graph can still be destroyed; revoking then finds no graph and
    // only removes the file.
    std::weak_ptr<IFilterGraph> Graph;
    QString Path;
};

// GUI thread only, like the graphs themselves.
QHash<quint32, TRotEntry>& RunningObjectTable()
{
    static QHash<quint32, TRotEntry> table;
    return table;
}

quint32 LastCookie = 0;

// Rounds half to even (the default rounding mode).
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

} // namespace

bool RegisterGraphInRot(const std::shared_ptr<IFilterGraph>& graph, quint32& cookie)
{
    auto* published = dynamic_cast<TQmGstGraph*>(graph.get());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!published || folder.isEmpty())
        return false;
    const QString address = QString::number(reinterpret_cast<quintptr>(graph.get()), 16)
                                .toUpper()
                                .rightJustified(sizeof(void*) * 2, QLatin1Char('0'));
    const QString pid = QString::number(QCoreApplication::applicationPid(), 16).toUpper();
    const QString name = QStringLiteral("FilterGraph %1 pid %2").arg(address, pid).left(255);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".dot");
    if (!published->Publish(path))
        return false;
    // Counts up before use, so the first cookie is 1. A failure above leaves the caller's cookie
    // as it was.
    cookie = ++LastCookie;
    RunningObjectTable().insert(cookie, { graph, path });
    return true;
}

bool RevokeGraphFromRot(quint32 cookie)
{
    auto entry = RunningObjectTable().find(cookie);
    if (entry == RunningObjectTable().end())
        return false;
    if (auto graph = entry->Graph.lock())
        static_cast<TQmGstGraph*>(graph.get())->Publish(QString());
    const bool removed = QFile::remove(entry->Path);
    RunningObjectTable().erase(entry);
    return removed;
}

void RemoveStaleGraphFiles()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return;
    static const QRegularExpression name(
        QStringLiteral("^FilterGraph [0-9A-F]+ pid ([0-9A-F]+)\\.dot$"));
    const QDir dir(folder);
    for (const QString& file :
        dir.entryList({ QStringLiteral("FilterGraph *.dot") }, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        bool ok = false;
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong(&ok, 16) : 0;
        // kill takes 0 and negative numbers for process groups, so only a positive id that fits
        // pid_t goes on; "1A2B" in the name is 6699.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()
            || pid == QCoreApplication::applicationPid())
            continue;
        // A process that exists under that number may be the one that wrote the file.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(file));
    }
}

// At most 0 and at least -10000: 100 gives -22, 50 gives -1527, and 1 would give -10022 but is
// clamped.
int VolumeToDecibels(int volume)
{
    if (volume <= 0)
        return -10000;
    const int decibels = -RoundEven(5000.0 * std::log10(101.0 / volume));
    return std::clamp(decibels, -10000, 0);
}

// The lower end does not reach silence: -10000 gives 1. Rounding costs a step elsewhere too: 100
// becomes -22 and comes back as 99.
int DecibelsToVolume(int decibels)
{
    if (decibels >= 0)
        return 100;
    const int remainder = decibels % 10001;
    return RoundEven(100.0 * std::pow(10.0, remainder / 5000.0));
}

TQmFilter FindFilterByClsid(IFilterGraph* graph, const QUuid& clsid)
{
    TQmFilter found;
    if (!graph)
        return found;
    for (const TQmFilter& filter : graph->EnumFilters()) {
        if (filter.GetClassID() == clsid)
            found = filter;
    }
    return found;
}

TQmPin FindUnconnectedPin(const TQmFilter& filter, TQmPinDirection direction)
{
    for (const TQmPin& pin : filter.EnumPins()) {
        if (pin.QueryDirection() == direction && !pin.ConnectedTo())
            return pin;
    }
    return {};
}

TQmPin FindPinInterface(const TQmFilter& filter, TQmIID iid)
{
    for (const TQmPin& pin : filter.EnumPins()) {
        if (pin.Implements(iid))
            return pin;
    }
    return {};
}

// Looks at a filter and then at its pins before going to the next, so a pin of an earlier filter
// comes before a later filter that implements iid.
TQmObjectRef FindGraphInterface(IFilterGraph* graph, TQmIID iid)
{
    if (!graph)
        return {};
    for (const TQmFilter& filter : graph->EnumFilters()) {
        if (filter.Implements(iid))
            return filter;
        if (TQmPin pin = FindPinInterface(filter, iid))
            return pin;
    }
    return {};
}

std::shared_ptr<IMixerPinConfig2> GetMixerPinConfig(IFilterGraph* graph)
{
    TQmObjectRef mixer = FindGraphInterface(graph, ColorMixerIID());
    if (!mixer)
        return nullptr;
    // The cast holds only if the match is the mixer's element and not one of its pins.
    return MixerPinConfigOf(TQmFilter(GST_ELEMENT(mixer.Object())));
}

bool InsertOverlayMixer(
    const TQmFilter& overlayMixer, const TQmFilter& videoRenderer, IGraphBuilder* graph)
{
    const std::vector<TQmPin> pins = videoRenderer.EnumPins();
    if (!overlayMixer || !graph || pins.empty())
        return false;
    const TQmPin input = pins.front();
    // Read before the unlinking, as it is where the stream is rendered again. A renderer without a
    // link ends here, with the graph untouched.
    const TQmPin upstream = input.ConnectedTo();
    if (!upstream)
        return false;
    graph->Disconnect(input);
    graph->Disconnect(upstream);
    graph->RemoveFilter(videoRenderer);
    // The pin the renderer was linked to, not the first output of its filter: a demuxing
    // decoder has an output per stream, and the first may be the audio.
    return graph->Render(upstream);
}

bool RemoveOverlayMixer(const TQmFilter& overlayMixer, IGraphBuilder* graph)
{
    const std::vector<TQmPin> pins = overlayMixer.EnumPins();
    if (!graph || pins.size() < 2)
        return false;
    // The two pins may come in either order; further pins are not looked at.
    const bool inputFirst = pins[0].QueryDirection() == PINDIR_INPUT;
    const TQmPin& input = inputFirst ? pins[0] : pins[1];
    const TQmPin& output = inputFirst ? pins[1] : pins[0];
    // Each neighbour is read before its link is cut, since the two are joined at the end. With
    // only one of them the mixer still goes, but the result is false.
    const TQmPin upstream = input.ConnectedTo();
    graph->Disconnect(input);
    if (upstream)
        graph->Disconnect(upstream);
    const TQmPin downstream = output.ConnectedTo();
    graph->Disconnect(output);
    if (downstream)
        graph->Disconnect(downstream);
    graph->RemoveFilter(overlayMixer);
    return upstream && downstream && graph->Connect(upstream, downstream);
}
