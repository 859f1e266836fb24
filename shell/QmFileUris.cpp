/*
 * Maps a local file: URI to its path through a chain of tests, each handing the text back
 * unchanged when it fails.
 */
#include "shell/QmFileUris.h"

#include <QStringDecoder>
#include <QUrl>

QString LocalFileName(const QString& name)
{
    if (!name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return name;
    const QUrl url(name);
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return name;
    if (!url.authority().isEmpty()
        && url.authority().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return name;
    // Decoded by hand to raw bytes, so that the strict UTF-8 check below can still see a bad one.
    const QByteArray bytes
        = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return name;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString path = utf8(bytes);
    return utf8.hasError() ? name : path;
}
