#pragma once

// The file player: plays a media file with the system's default renderers, the video in a
// native child window of the owner window (the video panel).

#include "engine/QmGraphPlayer.h"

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

protected:
    // Open, with beforeRender run once the graph exists, before the file is rendered into it,
    // and afterRender once the graph is rendered, before the rest is read from it.
    void OpenWith(const QString& fileName, const TQmGraphFilterList* filters,
        const std::function<void()>& beforeRender, const std::function<void()>& afterRender);
    // Frames where the video has a fixed rate (TimeDivisor: frames per second), media time
    // otherwise (TimeDivisor 10 000 000). Needs MediaSeeking.
    void SelectTimeFormat();
};
