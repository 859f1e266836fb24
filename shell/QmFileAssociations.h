#pragma once

// File associations on the freedesktop desktop. The player's file type is its desktop entry:
// "QmPlayer.File" stands for the entry org.tarnwick.QmPlayer.desktop (the organisation's reverse
// domain, then the file type's first part), whose icon has the same name. The desktop binds MIME
// types, not extensions: an extension is bound with its MIME type (shared MIME database) and with
// every other extension of that type. A type is bound to the player when the user's default
// application for it is that entry, or the entry earlier versions named by the file type's first
// part in lower case (qmplayer.desktop), which users' files may still name. The binding is
// written into the user's mimeapps.list; before the player takes a type, the type's lines of that
// file ("Default Applications", "Added Associations", "Removed Associations") are kept as they
// stand in the program's own file (AssociationBackupFile), and giving the type back puts exactly
// those lines back. No shell command is run, and nothing waits for the desktop to notice a change.

#include <QString>
#include <QStringList>

#include <memory>

// The desktop entry a file type stands for: "QmPlayer.File" → "org.tarnwick.QmPlayer.desktop".
QString DesktopIdOf(const QString& fileType);
// The user's mimeapps.list, and where the lines it held before the player took a type are kept.
QString MimeAppsFile();
QString AssociationBackupFile();

// One entry per video MIME type of the shared MIME database, sorted: "exts=1|description", exts
// being the type's extensions in alphabetical order joined by blanks ("mpe mpeg mpg vob"), "1"
// when the type's default application is the player's entry ("0" otherwise), the description
// being the type's comment.
void GetVideoFileTypes(const QString& fileType, QStringList& list);

// Bindings of MIME types to the player and their return, made in memory and written together
// by Commit: all of them or, when a file cannot be written, none.
class TQmAssociationChanges {
public:
    // Reads the user's mimeapps.list and the kept lines; EQmError for a file that is there but
    // cannot be read as a key file (it is never overwritten then).
    TQmAssociationChanges();
    ~TQmAssociationChanges();
    TQmAssociationChanges(const TQmAssociationChanges&) = delete;
    TQmAssociationChanges& operator=(const TQmAssociationChanges&) = delete;

    // Makes the player's entry the default application of the extension's MIME type (writing
    // the entry first, RegisterProgID), keeping the type's lines as they were; a type bound
    // already keeps its kept lines, and one bound to the earlier entry moves to the player's.
    // EQmError for an extension without a MIME type.
    void AssociateExtension(const QString& fileType, const QString& appName,
        const QString& programPath, const QString& ext);
    // Gives the extension's MIME type back: its kept lines replace its current ones, as long as
    // the player is still its default (a default the user chose since is left alone); the kept
    // lines are dropped. A type an earlier version took gets the default it kept (the value
    // appName + ".Back" of the extension). A type without kept lines is left as it is.
    void UnassociateExtension(const QString& fileType, const QString& appName, const QString& ext);
    // Writes the kept lines (with what is left of an earlier version's), then mimeapps.list; a
    // file that cannot be written puts back those written before it, and raises EQmError.
    // Nothing is written without a change.
    void Commit();

private:
    struct TFiles;
    std::unique_ptr<TFiles> Files;
};

// Writes the player's desktop entry into the user's applications folder (created when missing)
// unless an entry of that name, the user's or the system's, starts this very program. EQmError
// for a program path with a control character (it would break the entry's lines) and when the
// entry cannot be written.
void RegisterProgID(const QString& fileType, const QString& appName, const QString& programPath);
