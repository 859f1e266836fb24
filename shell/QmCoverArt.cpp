/*
 * Publishes one picture at a time as a file and hands out its URL. The file name and the picture's
 * bytes are set together once the file is committed and emptied together by Clear, so an empty
 * FFileName means that nothing is published.
 */
#include "shell/QmCoverArt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {

// The file's type names the file's extension, so only these are taken.
QString ExtensionOf(const QString& type)
{
    static const struct {
        const char* Type;
        const char* Extension;
    } known[] = {
        { "image/jpeg", "jpg" },
        { "image/jpg", "jpg" },
        { "image/png", "png" },
        { "image/gif", "gif" },
        { "image/bmp", "bmp" },
        { "image/webp", "webp" },
    };
    for (const auto& row : known) {
        // The whole type must match, in any case: "IMAGE/PNG" gives png, while a type with
        // parameters gives nothing.
        if (type.compare(QLatin1String(row.Type), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.Extension);
    }
    return {};
}

} // namespace

TQmCoverArt::~TQmCoverArt() { Clear(); }

QString TQmCoverArt::Show(const QByteArray& picture, const QString& type)
{
    // The name is tested too, because after Clear an empty picture would equal the empty FPicture.
    if (!FFileName.isEmpty() && picture == FPicture)
        return QString::fromLatin1(QUrl::fromLocalFile(FFileName).toEncoded());
    // Done before the checks, so a refused picture leaves no outdated cover behind.
    Clear();
    const QString extension = ExtensionOf(type);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (picture.isEmpty() || extension.isEmpty() || folder.isEmpty())
        return {};
    // The process id keeps running players apart. The count also rises when writing fails, and
    // Clear does not reset it.
    const QString fileName = QDir(folder).filePath(QStringLiteral("qmplayer-cover-%1-%2.%3")
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(++FCount)
                                                       .arg(extension));
    QSaveFile file(fileName);
    // A short write counts as failure; without commit, QSaveFile puts nothing under the final
    // name.
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()
        || !file.commit()) {
        qCWarning(lcShell) << "media controls: cannot write the cover to" << fileName
                           << file.errorString();
        return {};
    }
    FFileName = fileName;
    FPicture = picture;
    return QString::fromLatin1(QUrl::fromLocalFile(FFileName).toEncoded());
}

void TQmCoverArt::Clear()
{
    if (FFileName.isEmpty())
        return;
    QFile::remove(FFileName);
    FFileName.clear();
    FPicture.clear();
}
