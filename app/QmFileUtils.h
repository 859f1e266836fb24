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
