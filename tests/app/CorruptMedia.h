#pragma once

#include <QList>
#include <QString>

// A corpus of broken media made from the test clips: cut short, bits flipped in headers and
// data, empty, header only, a wrong extension, absurd sizes and lengths written into headers,
// and the special files a user can pick (a pipe, a folder, a device, a link to nowhere).
struct TCorruptFile {
    QString Kind; // what was done to which clip, for the table of results
    QString Path;
};

// Makes the corpus in folder (which must exist); empty when the clips cannot be made here.
// The same bytes on every run.
QList<TCorruptFile> MakeCorruptMedia(const QString& folder);
