#pragma once

// File associations on the freedesktop desktop. The player's file type is its desktop entry:
// "QmPlayer.File" stands for the entry qmplayer.desktop (the file type's first part in lower
// case). An extension is bound to the player when the user's default application for the
// extension's MIME type (shared MIME database) is that entry; defaults are read and set through
// GIO, which keeps them in the user's mimeapps.list. The default an extension had before the
// player took it is kept per extension in the program's own file (AssociationBackupFile), so
// that it can be given back. No shell command is run.

#include <QString>
#include <QStringList>

// The desktop entry a file type stands for: "QmPlayer.File" → "qmplayer.desktop".
QString DesktopIdOf(const QString& fileType);
// Where the per-extension backups are kept.
QString AssociationBackupFile();

// One entry per video file extension of the shared MIME database, sorted by extension:
// "ext=1|description" when the extension's MIME type has the player's entry as its default
// application ("0" otherwise), the description being the MIME type's comment.
void GetVideoFileTypes(const QString& fileType, QStringList& list);
// Makes the player's entry the default application of the extension's MIME type, keeping the
// previous default as the extension's backup; an extension bound already keeps its backup.
// EQmError for an extension without a MIME type or when GIO refuses.
void AssociateExtension(const QString& fileType, const QString& appName, const QString& programPath,
    const QString& ext);
// Gives the extension's MIME type back to the default kept in the backup and removes the
// backup. An extension without a backup is left as it is.
void UnassociateExtension(const QString& fileType, const QString& appName, const QString& ext);
// Writes the player's desktop entry into the user's applications folder (created when missing)
// unless an entry of that name exists already, for the user or the system.
void RegisterProgID(const QString& fileType, const QString& appName, const QString& programPath);
