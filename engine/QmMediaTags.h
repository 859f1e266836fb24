#pragma once

// What the open item says of itself in its tags (title, artist, cover picture…). A graph
// offers this as one more interface (IFilterGraph's QueryInterface) and queues
// EC_TAGS_CHANGED whenever what it offers changes, also after playback has started (a stream
// that names each song as it comes). GUI thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TQmMediaTags {
    // Empty where the item does not say.
    QString Title;
    QStringList Artists;
    QString Album;
    // 0 when untold.
    int TrackNumber = 0;
    // The cover picture's bytes as the file holds them, and their MIME type ("image/jpeg").
    QByteArray Cover;
    QString CoverType;

    bool operator==(const TQmMediaTags&) const = default;
};

class IMediaTags {
public:
    virtual ~IMediaTags() = default;
    // The tags of the whole item; where it is one stream of sound alone (a song), that
    // stream's too. A stream's own title names the stream, not the item, in a file of several.
    virtual TQmMediaTags GetTags() const = 0;
};
