#pragma once

#include <QString>
#include <QStringList>

// Where language files are. The program's own lie next to the executable in a build tree; an
// installed program keeps them in its data folder (share/qmplayer beside its bin folder), which
// stands for the executable's folder. A user's own files are in $XDG_DATA_HOME/qmplayer/languages.
QString ProgramLanguageFolder();
QString UserLanguageFolder();
// The file a stored language file name (a bare file name) stands for: the user's file of that
// name when there is one, else the program's.
QString LanguageFilePath(const QString& name);
// The base names (without ".lng") of the language files of both folders: the program's first,
// each folder in the order the file system lists it, a name only once.
QStringList LanguageFileNames();
