#pragma once

// The facts of a DVD-Video volume that do not change while it plays, read from its IFO files
// with libdvdread: the titles with their chapters, angles and the audio and subpicture streams
// each title carries, with their languages. Plain data; any thread.

#include <QList>
#include <QString>

struct TQmDVDStream {
    // ISO 639 code as the disc gives it ("fr"), empty when the disc names no language.
    QString Language;
    // The title's program chain carries the stream; the title set declares streams for all its
    // titles, some of which may carry fewer.
    bool Present = false;
};

struct TQmDVDTitle {
    // Milliseconds from the start of the title, one per chapter, in chapter order.
    QList<qint64> ChapterStarts;
    qint64 Length = 0; // milliseconds
    int Angles = 1;
    // Indexed by the logical stream number the navigator uses.
    QList<TQmDVDStream> AudioStreams;
    QList<TQmDVDStream> SubpictureStreams;
};

// How many of streams a title offers: up to and including the last one it carries.
int AvailableStreams(const QList<TQmDVDStream>& streams);

class TQmDVDVolume {
public:
    // Reads the volume at path: the folder that holds VIDEO_TS, the VIDEO_TS folder itself, a
    // disc image or a device. False, with Titles empty, when that is no readable DVD-Video
    // volume: also when its DVD files are not all plain files (a pipe), when they are damaged in
    // a way that crashes libdvdread, and when they do not answer within seconds. The reading
    // runs in a child process, and the call blocks until that is done or given up.
    bool Read(const QString& path);

    QList<TQmDVDTitle> Titles;
    // Set by Read when the child that read the volume did not end cleanly: its files crashed
    // the reader.
    bool Damaged = false;
};

// What Read does, in the calling process: for a volume Read has accepted (libdvdread may crash
// on others). Also opens every title set once. False, with titles empty, for no readable volume.
bool ReadDVDVolumeHere(const QString& path, QList<TQmDVDTitle>& titles);
