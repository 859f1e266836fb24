#pragma once

#include <QByteArray>
#include <QString>

// The open item's cover picture as a file of its own, for the desktop's media widgets, which
// take art only as a URL. The file is in the user's runtime folder, under a new name for each
// picture (a widget may keep a picture by its URL), and goes when the picture does.
class TQmCoverArt {
public:
    TQmCoverArt() = default;
    // Removes the file.
    ~TQmCoverArt();
    TQmCoverArt(const TQmCoverArt&) = delete;
    TQmCoverArt& operator=(const TQmCoverArt&) = delete;

    // Shows picture, of the MIME type type, in place of the one before and returns the file's
    // file: URL; the same picture again keeps its file. Empty, and no file, for a type outside
    // the common picture formats or when the file cannot be written.
    QString Show(const QByteArray& picture, const QString& type);
    // Removes the file.
    void Clear();

private:
    QByteArray FPicture;
    QString FFileName;
    quint64 FCount = 0;
};
