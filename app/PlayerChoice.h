#pragma once

#include <QString>

#include <memory>

class QObject;
class TQmCustomPlayer;

class TQmGraphFilterList;
class TUserGraphList;

// The player classes an item can be opened with.
enum TQmPlayerClass {
    pcMDA, // file, default renderer
    pcOverlayMDA, // file, colour mixer before the renderer
    pcVMRMDA, // file, windowless renderer
    pcDVD,
    pcOverlayDVD,
    pcVMRDVD,
};

struct TQmPlayerChoice {
    TQmPlayerClass PlayerClass = pcMDA;
    // The user graph's filters for the item, or none; owned by the graph list.
    const TQmGraphFilterList* Filters = nullptr;
};

// A new player of that class, owned by the caller.
std::unique_ptr<TQmCustomPlayer> CreatePlayerOf(TQmPlayerClass playerClass, QObject* owner);

// The extension of a file name: the text after the last "." of its name part, empty when
// there is none.
QString FileExtension(const QString& fileName);

// The player for an item: by the user graph of its extension (media type Video, Audio or DVD)
// or, without one, by the extension (.IFO and .RATDVD are discs), with the renderer variant of
// vmrType (0 default, 1 overlay mixer, 2 windowless; anything else default). Audio graphs always
// get the default renderer.
TQmPlayerChoice ChoosePlayer(const QString& fileName, int vmrType, const TUserGraphList& graphs);
