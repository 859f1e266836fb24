#pragma once

// The file player: plays a media file with the system's default renderers, the video in a
// native child window of the owner window (the video panel).

#include "engine/QmGraphPlayer.h"

#include <optional>

class TQmMDAPlayer : public TQmGraphPlayer<TQmCustomMDAPlayer> {
public:
    explicit TQmMDAPlayer(QObject* owner);

    qint64 GetPosition() const override;
    void SetPosition(qint64 seconds) override;
    void AcquireInterfaces() override;
    void ReleaseInterfaces() override;
    void Open(const QString& fileName, const TQmGraphFilterList* filters) override;
    qint64 QueryDuration() const override;
    // Ends paused on the first frame at position 0.
    void Stop() override;

    // Begins opening fileName before there is a window to show it in: the graph is built and
    // prerolls on GStreamer's threads while the caller goes on, and Open of the same file, with
    // the same filters, finishes it. Reports nothing, whatever fails: that Open reports it as an
    // Open alone would. False when not even the graph could be made. With soundVolume
    // (SetVolume's scale), a file of sound alone starts playing at that volume as soon as it is
    // cued, as it needs no window (IGraphBuilder::BeginRenderFile): Open then finds it playing.
    bool Begin(const QString& fileName, const TQmGraphFilterList* filters,
        std::optional<int> soundVolume = std::nullopt);

protected:
    // Finishes what Begin began for fileName, or opens it from the start: the graph rendered,
    // before the rest is read from it. A failure has been reported (OnError, then the silent
    // abort) and leaves no graph.
    void Render(const QString& fileName, const TQmGraphFilterList* filters);
    // A new, empty graph whose errors come to this player.
    void NewGraph();
    // A new graph with the user's filters in it and the interfaces taken from it: all that comes
    // before the file is rendered.
    virtual void PrepareGraph(const QString& fileName, const TQmGraphFilterList* filters);
    // Run once the graph exists, before the file is rendered into it, and once the graph is
    // rendered, before the rest is read from it.
    virtual void BeforeRender() { }
    virtual void AfterRender() { }
    // Frames where the video has a fixed rate (TimeDivisor: frames per second), media time
    // otherwise (TimeDivisor 10 000 000). Needs MediaSeeking.
    void SelectTimeFormat();

private:
    // PrepareGraph, then the file's rendering set going.
    void StartRender(
        const QString& fileName, const TQmGraphFilterList* filters, std::optional<int> soundVolume);

    // The file Begin began to open, until Open finishes it.
    QString BegunFile;
};
