#pragma once

#include "engine/QmMediaTags.h"
#include "shell/QmCoverArt.h"
#include "shell/QmMpris.h"

#include <QString>

#include <memory>

class QAction;
class TFMMain;

// The main window as the desktop's media controls see it: the window's state read for the bus,
// and the bus's commands carried out as the window's own commands would be.
class TFMMainMpris : public IQmMprisHost {
public:
    // Takes the bus name on the program's session bus connection; without a bus the window
    // works on without media controls.
    explicit TFMMainMpris(TFMMain& window);
    ~TFMMainMpris() override;
    TFMMainMpris(const TFMMainMpris&) = delete;
    TFMMainMpris& operator=(const TFMMainMpris&) = delete;

    TQmMprisState MprisState() const override;
    qint64 MprisPosition() const override;
    void MprisCommand(TQmMprisCommand command) override;
    qint64 MprisSetPosition(qint64 microseconds) override;
    void MprisSetVolume(double volume) override;
    void MprisOpenFile(const QString& fileName) override;

private:
    bool Open() const;
    // The play-list line step lines from the current one, wrapping round when the play-list
    // repeats; -1 when there is none.
    int PlayListStep(int step) const;
    void PlayLine(int index);
    void Trigger(QAction* action);
    void Run(TQmMprisCommand command);
    // Takes the open item's tags, with its cover as a file; none while nothing is open.
    void ReadTags();

    TFMMain& Window;
    std::unique_ptr<TQmMpris> Mpris;
    // The item the window opened last, and how many it has opened.
    QString FileName;
    quint64 Track = 0;
    TQmMediaTags Tags;
    TQmCoverArt Art;
    QString ArtUrl;
};
