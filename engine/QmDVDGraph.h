#pragma once

// The graph builder of the DVD players: renders the DVD-Video volume of an item's folder
// through the DVD graph builder (QmDVDNavigator.h), with the user's filters inserted first.

#include "engine/QmDVDNavigator.h"
#include "engine/QmGraph.h"

class TQmDVDGraph : public TQmCustomGraph {
public:
    // The base's steps, then the DVD graph builder, whose graph becomes GraphBuilder. A failure
    // reaches onError, then construction ends with the silent abort.
    explicit TQmDVDGraph(TQmGraphErrorEvent onError);
    ~TQmDVDGraph() override;

    // Renders the volume in the folder of fileName (an .IFO file in VIDEO_TS: that folder).
    void RenderMedia(const QString& fileName, bool insertFilters) override;
    virtual std::shared_ptr<IDvdGraphBuilder> GetDvdGraphBuilder() const { return DvdGraphBuilder; }

protected:
    std::shared_ptr<IDvdGraphBuilder> DvdGraphBuilder;
};
