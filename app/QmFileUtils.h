#pragma once

#include <QString>

#include <cstdint>

// The four version numbers of a program file, read from the version record the build embeds
// in the program (see QmFileUtils.cpp). All 0 when none could be read.
class TrsFileVersion {
public:
    TrsFileVersion() { Clear(); }
    bool Read(const QString& fileName);
    void Clear();

    std::uint16_t Major;
    std::uint16_t Minor;
    std::uint16_t Release;
    std::uint16_t Build;
};

// "v" + Major.Minor.Release.Build of the file, or "v0.0.0.0" when it has no readable version.
QString GetVersionText(const QString& fileName);

// The name part of a path: what follows its last "/" or "\\".
QString FileNamePart(const QString& fileName);

// Lets the user choose a folder, titled title, starting in root when it is not empty, with folder
// preselected when it exists. True and the chosen path in folder when one was chosen.
bool BrowseForFolder(const QString& title, const QString& root, QString& folder);

// A file name from the command line as the program keeps it: absolute and clean, resolved
// against the folder the program was started in (a running copy that gets it handed over works
// in another folder). A local file: URI (what a file manager passes) becomes its path; other
// texts naming a URI ("scheme://…") and the empty text stay as they are.
QString CommandLineFileName(const QString& argument);

// The VIDEO_TS.IFO of a DVD folder: folder/VIDEO_TS/VIDEO_TS.IFO, or folder/VIDEO_TS.IFO when
// folder is the VIDEO_TS folder itself, with the names matched without regard to case (a copy of
// a disc may have them in lower case). Empty when there is none.
QString FindDVDVolumeFile(const QString& folder);
