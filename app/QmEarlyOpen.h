#pragma once

#include "app/PlayerChoice.h"
#include "engine/QmGraphFilter.h"

#include <QString>
#include <QStringList>

#include <memory>

class TQmCustomPlayer;

// The first item of the command line, its player begun before the main window is built: the
// graph prerolls on GStreamer's threads while the window comes up, and the window's first open
// takes the player over when it is for the same item.
class TQmEarlyOpen {
public:
    TQmEarlyOpen() = default;
    ~TQmEarlyOpen();
    TQmEarlyOpen(const TQmEarlyOpen&) = delete;
    TQmEarlyOpen& operator=(const TQmEarlyOpen&) = delete;

    // Begins the first play-list item that the first of arguments (the command line without
    // the program) stands for, with the player the stored settings choose for it, when that is
    // a file player; none otherwise. Reports nothing: the window reads the settings again and
    // reports what it cannot read, and its open reports what fails in the begun one. A file of
    // sound alone starts playing as soon as it is cued, at the stored volume.
    static std::unique_ptr<TQmEarlyOpen> Begin(const QStringList& arguments);

    // The begun player when it is for name and choice: the same file, player class and user
    // filters; none otherwise, and the begun player then goes with this object.
    std::unique_ptr<TQmCustomPlayer> Take(const QString& name, const TQmPlayerChoice& choice);

    // The first argument as a file name, and the play-list items it stands for; the first item
    // is begun.
    QString Argument;
    QStringList Items;
    TQmPlayerClass PlayerClass = pcMDA;
    // A copy of the user filters it was begun with.
    TQmGraphFilterList Filters;
    std::unique_ptr<TQmCustomPlayer> Player;
};
