/*
 * Builds the filter graph for one media item and turns its failures into translated texts followed
 * by an abort. The constructor makes and publishes an empty graph; user filters are collected in
 * Filters, and RenderMedia puts them into the graph if asked and then renders the file. ClearGraph
 * takes the graph apart again, and the destructor runs it before the graph itself is released.
 */
#include "engine/QmGraph.h"

#include "engine/QmFilterClass.h"
#include "i18n/LngMgr.h"
#include "i18n/QmError.h"
#include "i18n/QmFormat.h"

#include <QDir>

namespace {

// An empty result means there is no cause to name; RenderMedia then leaves the cause line out.
QString RenderFaultText(const TQmRenderError& error)
{
    switch (error.Fault) {
    case rfNone:
        break;
    case rfNotFound:
        return Translate(
            QStringLiteral("S_ERR_RENDER_NOT_FOUND"), QStringLiteral("The file does not exist."));
    case rfNoPermission:
        return Translate(QStringLiteral("S_ERR_RENDER_NO_PERMISSION"),
            QStringLiteral("You have no permission to read the file."));
    case rfNotMedia:
        return Translate(
            QStringLiteral("S_ERR_RENDER_NOT_MEDIA"), QStringLiteral("This is not a media file."));
    case rfEmpty:
        return Translate(
            QStringLiteral("S_ERR_RENDER_EMPTY"), QStringLiteral("The file is empty."));
    case rfNoDecoder: {
        QString text = Translate(QStringLiteral("S_ERR_RENDER_NO_DECODER"),
            QStringLiteral("No decoder for this file's format is installed."));
        // The list can be empty, and a bare "Missing:" would tell the user nothing.
        if (!error.Missing.empty())
            text += QLatin1Char('\n') + MissingText(error.Missing);
        return text;
    }
    case rfDamaged:
        return Translate(QStringLiteral("S_ERR_RENDER_DAMAGED"),
            QStringLiteral("The file is damaged or incomplete."));
    case rfNotReadable:
        return Translate(QStringLiteral("S_ERR_RENDER_NOT_READABLE"),
            QStringLiteral("The file cannot be read."));
    }
    return {};
}

} // namespace

QString MissingText(const std::vector<TQmMissingPlugin>& missing)
{
    return Translate(QStringLiteral("S_ERR_RENDER_MISSING"), QStringLiteral("Missing:"))
        + QLatin1Char(' ') + DescribeMissing(missing);
}

// ReportError throws, so a failure here leaves no object and the destructor does not run. The
// handler gets a pointer to an object still under construction: it must not call RenderMedia on
// it, which has no body at this level.
TQmCustomGraph::TQmCustomGraph(TQmGraphErrorEvent onError)
    : OnError(std::move(onError))
{
    if (!InitMediaFramework())
        ReportError(Translate(
            QStringLiteral("S_ERR_FAIL_INIT_COM"), QStringLiteral("Failed to init COM!")));
    GraphBuilder = CreateFilterGraph();
    if (!GraphBuilder)
        ReportError(Translate(QStringLiteral("S_ERR_FAIL_CREATE_GRAPH_BUILDER"),
            QStringLiteral("Failed to create GraphBuilder!")));
    // The cookie is what ClearGraph later needs to withdraw the publication.
    RegisterGraphInRot(GraphBuilder, RotCookie);
}

TQmCustomGraph::~TQmCustomGraph()
{
    // ClearGraph needs the graph, so the pointer is reset last. Called from a destructor, it is
    // this class's version that runs, even where a derived class overrides it.
    Filters.Clear();
    ClearGraph();
    GraphBuilder.reset();
}

void TQmCustomGraph::InsertFilters(const QString& fileName)
{
    for (int i = 0; i < Filters.Count(); ++i) {
        const TQmGraphFilter* entry = Filters.Items(i);
        // On the first pass this also cuts a list left by an earlier call down to one slot, so
        // back() is slot i on every pass.
        FilterObjects.resize(static_cast<size_t>(i) + 1);
        TQmFilter& filter = FilterObjects.back();
        if (entry->CLSID == CLSID_URLReader || entry->CLSID == CLSID_AsyncReader) {
            filter = GraphBuilder->AddSourceFilter(fileName, entry->Name);
        } else {
            filter = CreateFilter(entry->CLSID);
            GraphBuilder->AddFilter(filter, entry->Name);
        }
    }
}

void TQmCustomGraph::ClearGraph()
{
    if (GraphBuilder) {
        RevokeGraphFromRot(RotCookie);
        // GStreamer elements leave a graph stopped, whatever state the player left it in.
        GraphBuilder->Reset();
        for (const TQmFilter& filter : GraphBuilder->EnumFilters())
            GraphBuilder->RemoveFilter(filter);
    }
    // Outside the check, so the slots go even when there is no graph.
    FilterObjects.clear();
}

void TQmCustomGraph::AddUserFilter(const TQmGraphFilter& filter)
{
    // Checked before anything is copied, so a duplicate leaves Filters unchanged: with "Blur" in
    // the list, "BLUR" is refused.
    if (IndexOfName(Filters, filter.Name) >= 0)
        RaiseTranslated(QStringLiteral("S_ERR_FILTER_EXIST"),
            QStringLiteral("Filter \"%s\" already exists!"), { filter.Name });
    auto copy = std::make_unique<TQmGraphFilter>();
    copy->Assign(filter);
    Filters.Add(std::move(copy));
}

void TQmCustomGraph::ReportError(const QString& text)
{
    if (OnError)
        OnError(this, text);
    throw EQmAbort();
}

void TQmMediaGraph::RenderMedia(const QString& fileName, bool insertFilters)
{
    // The user filters go in first, so that they are already in the graph when the file is
    // rendered.
    if (insertFilters)
        InsertFilters(fileName);
    const bool rendered = GraphBuilder->RenderFile(fileName);
    const TQmRenderError error = GraphBuilder->GetRenderError();
    // Stored before the early return, because a file can render and still have lacked an element
    // for one of its streams.
    MissingPlugins = error.Missing;
    if (rendered)
        return;
    // The first line stays the one every failed render has; the file and the cause follow.
    QString text = Translate(
        QStringLiteral("S_ERR_FAIL_TO_RENDER_GRAPH"), QStringLiteral("Failed to render Graph!"));
    text += QStringLiteral("\n\n") + QDir::toNativeSeparators(fileName);
    // For an empty file the text is the headline, a blank line, the path, then "The file is
    // empty."
    if (const QString cause = RenderFaultText(error); !cause.isEmpty())
        text += QLatin1Char('\n') + cause;
    ReportError(text);
}
