#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

// The desktop's media controls (media keys, the panel's player widget, playerctl) reach the
// player over the session bus as an MPRIS 2 player. This module knows no widgets: it shows the
// bus what an IQmMprisHost reports and hands the bus's commands to it.
//
// Times on the bus are microseconds; volume is 0.0 … 1.0.

enum class TQmMprisStatus { Stopped, Playing, Paused };

enum class TQmMprisCommand { Play, Pause, PlayPause, Stop, Next, Previous, Raise, Quit };

// What the bus is shown of the player.
struct TQmMprisState {
    TQmMprisStatus Status = TQmMprisStatus::Stopped;
    // The open item's file; empty while nothing is open.
    QString FileName;
    // Changes whenever another item is opened, so a track id of an earlier item is told apart.
    quint64 Track = 0;
    // What the item's tags say, empty (0) where they are silent; the file's name stands in for
    // a title.
    QString Title;
    QStringList Artists;
    QString Album;
    int TrackNumber = 0;
    // The cover picture's file: URL; empty for none.
    QString ArtUrl;
    // Microseconds; -1 when not known.
    qint64 Length = -1;
    double Volume = 0.0;
    bool CanGoNext = false;
    bool CanGoPrevious = false;
    bool CanPlay = false;
    bool CanPause = false;
    bool CanSeek = false;

    bool operator==(const TQmMprisState&) const = default;
};

// The player as the bus drives it. Commands are called from the event loop, never inside the
// handling of a bus message, so they may show boxes; they must not throw. A command the player
// cannot carry out now does nothing.
class IQmMprisHost {
public:
    virtual ~IQmMprisHost() = default;
    virtual TQmMprisState MprisState() const = 0;
    // Microseconds into the open item; 0 while nothing is open.
    virtual qint64 MprisPosition() const = 0;
    virtual void MprisCommand(TQmMprisCommand command) = 0;
    // Seeks the open item; returns the position it went to (the player seeks in whole seconds).
    virtual qint64 MprisSetPosition(qint64 microseconds) = 0;
    // Called while the bus's Set is handled: it must neither show boxes nor wait.
    virtual void MprisSetVolume(double volume) = 0;
    // fileName is an existing local file.
    virtual void MprisOpenFile(const QString& fileName) = 0;
};

// The local file that OpenUri may open for uri: a file:// URI of this machine without query or
// fragment, or an absolute path. Empty, with the reason in error, for anything else or when no
// such file exists.
QString MprisLocalFile(const QString& uri, QString* error = nullptr);

class TQmMprisPlayerAdaptor;

// The object /org/mpris/MediaPlayer2 with the root and the Player interface.
class TQmMpris : public QObject {
    Q_OBJECT
public:
    static inline const QString ServiceName = QStringLiteral("org.mpris.MediaPlayer2.QmPlayer");

    // host must outlive this object.
    explicit TQmMpris(IQmMprisHost& host, QObject* parent = nullptr);
    ~TQmMpris() override;
    TQmMpris(const TQmMpris&) = delete;
    TQmMpris& operator=(const TQmMpris&) = delete;

    // Exports the object on bus and takes ServiceName, or, while another copy holds that, the
    // name with ".instance<pid>". Returns the name taken; empty when none could be.
    QString Register(const QDBusConnection& bus);

    // Sends PropertiesChanged for every property whose value differs from what was last sent.
    void Refresh();
    // Tells the bus that the open item was sought to microseconds by other means than the bus.
    void NotifySeeked(qint64 microseconds);

    // Property values as the bus shows them.
    QString PlaybackStatus() const;
    QVariantMap Metadata() const;
    IQmMprisHost& Host() const { return FHost; }

    // What the bus's methods do. The adaptors run them from the event loop (Later) once the
    // call is answered; SetVolume alone runs inside the bus's Set. Seek and SetPosition send
    // Seeked when they moved the position.
    void Command(TQmMprisCommand command);
    void Seek(qint64 offset);
    void SetPosition(const QString& trackId, qint64 position);
    void SetVolume(double volume);
    void OpenFile(const QString& fileName);
    // Sends a reply to a call on the bus the object is exported on.
    void Reply(const QDBusMessage& reply);
    template <typename F> void Later(F work)
    {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }

private:
    QVariantMap ChangedProperties(const TQmMprisState& before, const TQmMprisState& now) const;
    void SendSeeked(qint64 microseconds);

    IQmMprisHost& FHost;
    QDBusConnection Bus;
    QString FName;
    TQmMprisState Sent;
    TQmMprisPlayerAdaptor* PlayerAdaptor;
};
