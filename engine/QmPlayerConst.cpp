/*
 * Maps media types to their names and back through one small table, with video as the answer for
 * whatever the table lacks.
 */
#include "engine/QmPlayerConst.h"

#include <array>

namespace {
constexpr std::array<TMSTRec, 3> MediaTypes { {
    { mtVideo, "Video" },
    { mtAudio, "Audio" },
    { mtDVD, "DVD" },
} };
}

QString MediaTypeToName(int mediaType)
{
    for (const TMSTRec& rec : MediaTypes) {
        if (rec.MediaType == mediaType)
            return QString::fromLatin1(rec.Name);
    }
    return QStringLiteral("Video");
}

TQmMediaType NameToMediaType(const QString& name)
{
    for (const TMSTRec& rec : MediaTypes) {
        // Both sides are lowered first, so "dvd" finds "DVD".
        if (QString::localeAwareCompare(QString::fromLatin1(rec.Name).toLower(), name.toLower())
            == 0)
            return rec.MediaType;
    }
    return mtVideo;
}

QString MediaTypeNameList()
{
    QString text;
    for (const TMSTRec& rec : MediaTypes) {
        // Only between names, so the text neither starts nor ends with a line break.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += QString::fromLatin1(rec.Name);
    }
    return text;
}
