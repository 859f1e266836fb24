#pragma once

// Helpers over graphs, without state: publishing a graph for inspection, the volume scale, and
// searches over filters and pins, with the two surgeries that put a colour mixer into a
// rendered graph and take it out again. GUI thread.

#include "engine/QmFilterGraph.h"

#include <QUuid>

#include <memory>
#include <vector>

// The filters a graph builder made for a user graph, index for index with its filter list.
using TFilterArray = std::vector<TQmFilter>;

// Publishes graph for inspection: its DOT description is kept in "FilterGraph <address> pid
// <process id>.dot" in the per-user runtime folder until RevokeGraphFromRot; cookie names the
// entry.
bool RegisterGraphInRot(const std::shared_ptr<IFilterGraph>& graph, quint32& cookie);
bool RevokeGraphFromRot(quint32 cookie);
// Removes the published descriptions that processes no longer running left behind (killed
// before they could revoke them). InitMediaFramework calls it.
void RemoveStaleGraphFiles();

// Volume 0..100 to hundredths of a decibel (-10000 for 0 and 1) and back; not inverses.
int VolumeToDecibels(int volume);
int DecibelsToVolume(int decibels);

// The last filter, in enumeration order, made from the class clsid; none for none.
TQmFilter FindFilterByClsid(IFilterGraph* graph, const QUuid& clsid);
// The first free pin of that direction.
TQmPin FindUnconnectedPin(const TQmFilter& filter, TQmPinDirection direction);
// The first pin that is (or implements) iid.
TQmPin FindPinInterface(const TQmFilter& filter, TQmIID iid);
// The first filter that is (or implements) iid, or else the first pin of a filter that is.
TQmObjectRef FindGraphInterface(IFilterGraph* graph, TQmIID iid);
// The colour controls of the colour mixer in graph; none without a mixer.
std::shared_ptr<IMixerPinConfig2> GetMixerPinConfig(IFilterGraph* graph);

// Puts overlayMixer, already in the graph, between the video and a new video renderer in
// place of videoRenderer: the renderer goes, and its stream is rendered again, which uses the
// mixer as a free filter of the graph.
bool InsertOverlayMixer(
    const TQmFilter& overlayMixer, const TQmFilter& videoRenderer, IGraphBuilder* graph);
// Takes overlayMixer out of its stream and links what was before it to what was after it.
bool RemoveOverlayMixer(const TQmFilter& overlayMixer, IGraphBuilder* graph);
