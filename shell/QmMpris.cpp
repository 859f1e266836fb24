/*
 * Puts the player on the session bus through two adaptors that hang on one TQmMpris. Property
 * values that vary are read from the host whenever they are asked for, while method calls are
 * queued with Later and reach the host from the event loop. After a command, Refresh compares the
 * host's state with Sent, the state last dealt with, and signals the properties that differ. Until
 * Register has taken a name, Refresh does nothing.
 */
#include "shell/QmMpris.h"

#include "shell/QmFileUris.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {

const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// The number becomes the last element of a D-Bus object path: track 7 gives
// "/org/tarnwick/QmPlayer/Track/7". SetPosition compares ids as text, so metadata and comparison
// must both build them here.
QString TrackPath(quint64 track)
{
    return QStringLiteral("/org/tarnwick/QmPlayer/Track/%1").arg(track);
}

QString StatusText(TQmMprisStatus status)
{
    switch (status) {
    case TQmMprisStatus::Playing:
        return QStringLiteral("Playing");
    case TQmMprisStatus::Paused:
        return QStringLiteral("Paused");
    case TQmMprisStatus::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString CurrentTrackPath(const TQmMprisState& state)
{
    return state.FileName.isEmpty() ? NoTrack : TrackPath(state.Track);
}

QVariantMap MetadataOf(const TQmMprisState& state)
{
    QVariantMap metadata;
    // Wrapped as an object path, since a plain QString would travel as a D-Bus string, which is
    // another type. The id is present even with nothing open, as NoTrack.
    metadata.insert(QStringLiteral("mpris:trackid"),
        QVariant::fromValue(QDBusObjectPath(CurrentTrackPath(state))));
    if (state.FileName.isEmpty())
        return metadata;
    // An unknown length (-1) is left out of the map instead of being sent as a number; a length of
    // 0 is sent.
    if (state.Length >= 0)
        metadata.insert(QStringLiteral("mpris:length"), qlonglong(state.Length));
    const QFileInfo file(state.FileName);
    metadata.insert(QStringLiteral("xesam:title"), file.fileName());
    // The encoded form is pure ASCII (a blank becomes %20), so fromLatin1 loses nothing. The path
    // is made absolute first because a relative one would make no usable file URL.
    metadata.insert(QStringLiteral("xesam:url"),
        QString::fromLatin1(QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded()));
    return metadata;
}

} // namespace

QString MprisLocalFile(const QString& uri, QString* error)
{
    // Stores the reason when the caller wants one and returns the empty string, which is how
    // callers recognise a failure.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString path = LocalFileName(uri);
    // A NUL would cut the name short where the file system sees it.
    if (!path.startsWith(u'/') || path.contains(QChar(0)))
        return fail(QStringLiteral("Only absolute paths and file:// URIs of this machine without "
                                   "query or fragment can be opened"));
    // Works on the text alone: "/a/../b.avi" becomes "/b.avi". The isFile test then refuses
    // folders as well as missing files.
    path = QDir::cleanPath(path);
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("No such file: %1").arg(path));
    return path;
}

// The root interface.
class TQmMprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // Being a child of the exported object is what makes Qt D-Bus find the adaptor; it also leaves
    // its deletion to the parent.
    explicit TQmMprisRootAdaptor(TQmMpris* mpris)
        : QDBusAbstractAdaptor(mpris)
        , Mpris(mpris)
    {
    }

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("QmPlayer"); }
    // The installed org.tarnwick.QmPlayer.desktop: the desktop's media widgets take its icon and
    // name.
    QString DesktopEntry() const { return QStringLiteral("org.tarnwick.QmPlayer"); }
    QStringList SupportedUriSchemes() const { return { QStringLiteral("file") }; }
    QStringList SupportedMimeTypes() const
    {
        return { QStringLiteral("video/x-msvideo"), QStringLiteral("video/x-ms-wmv"),
            QStringLiteral("video/x-ms-asf"), QStringLiteral("video/mpeg"),
            QStringLiteral("video/mp4"), QStringLiteral("video/x-matroska"),
            QStringLiteral("video/webm"), QStringLiteral("video/ogg"),
            QStringLiteral("video/quicktime"), QStringLiteral("audio/x-wav"),
            QStringLiteral("audio/mpeg") };
    }

public Q_SLOTS:
    void Raise()
    {
        // The lambda holds the TQmMpris pointer, not the adaptor. Later queues it with that same
        // object as context, so Qt drops the call if the object is destroyed first.
        Mpris->Later([m = Mpris] { m->Command(TQmMprisCommand::Raise); });
    }
    void Quit()
    {
        Mpris->Later([m = Mpris] { m->Command(TQmMprisCommand::Quit); });
    }

private:
    TQmMpris* Mpris;
};

// The Player interface. Commands are answered at once and carried out from the event loop, so
// a box the player shows never keeps the caller waiting.
class TQmMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit TQmMprisPlayerAdaptor(TQmMpris* mpris)
        : QDBusAbstractAdaptor(mpris)
        , Mpris(mpris)
    {
    }

    QString PlaybackStatus() const { return Mpris->PlaybackStatus(); }
    // Serves MinimumRate and MaximumRate too; all three being 1.0 tells clients that the speed is
    // fixed.
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const { return Mpris->Metadata(); }
    double Volume() const { return State().Volume; }
    void SetVolume(double volume) { Mpris->SetVolume(volume); }
    // Asked from the host on each read and not part of TQmMprisState, so playback moving on never
    // causes a PropertiesChanged. Clients learn of jumps from Seeked.
    qlonglong Position() const { return Mpris->Host().MprisPosition(); }
    bool CanGoNext() const { return State().CanGoNext; }
    bool CanGoPrevious() const { return State().CanGoPrevious; }
    bool CanPlay() const { return State().CanPlay; }
    bool CanPause() const { return State().CanPause; }
    bool CanSeek() const { return State().CanSeek; }
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next() { Queue(TQmMprisCommand::Next); }
    void Previous() { Queue(TQmMprisCommand::Previous); }
    void Pause() { Queue(TQmMprisCommand::Pause); }
    void PlayPause() { Queue(TQmMprisCommand::PlayPause); }
    void Stop() { Queue(TQmMprisCommand::Stop); }
    void Play() { Queue(TQmMprisCommand::Play); }
    void Seek(qlonglong Offset)
    {
        Mpris->Later([m = Mpris, Offset] { m->Seek(Offset); });
    }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
    {
        Mpris->Later(
            [m = Mpris, track = TrackId.path(), Position] { m->SetPosition(track, Position); });
    }
    // The name is checked while the call is still being handled, so that the caller can be told of
    // a bad one; only the opening is queued. Qt fills in the message parameter itself, and it is
    // not an argument of the bus method.
    void OpenUri(const QString& Uri, const QDBusMessage& message)
    {
        QString error;
        const QString file = MprisLocalFile(Uri, &error);
        if (file.isEmpty()) {
            // Keeps Qt from answering with its own empty reply when the slot returns; the error
            // sent next is the call's one answer.
            message.setDelayedReply(true);
            Mpris->Reply(message.createErrorReply(QDBusError::InvalidArgs, error));
            return;
        }
        Mpris->Later([m = Mpris, file] { m->OpenFile(file); });
    }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    TQmMprisState State() const { return Mpris->Host().MprisState(); }
    void Queue(TQmMprisCommand command)
    {
        Mpris->Later([m = Mpris, command] { m->Command(command); });
    }

    TQmMpris* Mpris;
};

// Bus starts as an unconnected placeholder until Register supplies the real connection. The player
// adaptor is kept in a member because SendSeeked emits its signal.
TQmMpris::TQmMpris(IQmMprisHost& host, QObject* parent)
    : QObject(parent)
    , FHost(host)
    , Bus(QString())
    , PlayerAdaptor(new TQmMprisPlayerAdaptor(this))
{
    new TQmMprisRootAdaptor(this);
}

TQmMpris::~TQmMpris()
{
    // An empty name means that Register was not called or failed, and a failed Register leaves no
    // object exported, so there is nothing to undo.
    if (FName.isEmpty())
        return;
    Bus.unregisterService(FName);
    Bus.unregisterObject(ObjectPath);
}

QString TQmMpris::Register(const QDBusConnection& bus)
{
    Bus = bus;
    // The starting point for Refresh: only what changes from here on is signalled.
    Sent = FHost.MprisState();
    // The object is exported before a name is taken, so a client that sees the name appear can
    // query the object at once.
    if (!Bus.registerObject(ObjectPath, this)) {
        qCWarning(lcShell) << "media controls: cannot export" << ObjectPath;
        return {};
    }
    // One copy per desktop takes the plain name; others are told apart by their process.
    const QString instance
        = ServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // Tried in this order. With the plain name held elsewhere, process 4711 ends up with the name
    // ending in ".instance4711".
    for (const QString& name : { ServiceName, instance }) {
        if (Bus.registerService(name)) {
            FName = name;
            return FName;
        }
    }
    qCWarning(lcShell) << "media controls: cannot take" << instance << Bus.lastError().message();
    Bus.unregisterObject(ObjectPath);
    return {};
}

QString TQmMpris::PlaybackStatus() const { return StatusText(FHost.MprisState().Status); }

QVariantMap TQmMpris::Metadata() const { return MetadataOf(FHost.MprisState()); }

void TQmMpris::Refresh()
{
    if (FName.isEmpty())
        return;
    const TQmMprisState now = FHost.MprisState();
    if (now == Sent)
        return;
    const QVariantMap changed = ChangedProperties(Sent, now);
    Sent = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The signal's three arguments are the interface, the changed values and the names of
    // properties changed without a value. The last list is empty because the new values are sent
    // along.
    signal << PlayerInterface << changed << QStringList();
    Bus.send(signal);
}

QVariantMap TQmMpris::ChangedProperties(const TQmMprisState& before, const TQmMprisState& now) const
{
    QVariantMap changed;
    if (before.Status != now.Status)
        changed.insert(QStringLiteral("PlaybackStatus"), StatusText(now.Status));
    // Metadata is one property on the bus, so a change of one of these fields sends the whole map
    // again. Track counts by itself: the same file under a new number has a new track id.
    if (before.FileName != now.FileName || before.Track != now.Track || before.Length != now.Length)
        changed.insert(QStringLiteral("Metadata"), MetadataOf(now));
    if (before.Volume != now.Volume)
        changed.insert(QStringLiteral("Volume"), now.Volume);
    // Pairs each bus name with its state field. The names must match the adaptor's Q_PROPERTY
    // names, or clients would be told of a property they cannot read.
    const struct {
        const char* Name;
        bool TQmMprisState::*Field;
    } flags[] = {
        { "CanGoNext", &TQmMprisState::CanGoNext },
        { "CanGoPrevious", &TQmMprisState::CanGoPrevious },
        { "CanPlay", &TQmMprisState::CanPlay },
        { "CanPause", &TQmMprisState::CanPause },
        { "CanSeek", &TQmMprisState::CanSeek },
    };
    for (const auto& flag : flags) {
        if (before.*flag.Field != now.*flag.Field)
            changed.insert(QString::fromLatin1(flag.Name), now.*flag.Field);
    }
    return changed;
}

void TQmMpris::Command(TQmMprisCommand command)
{
    FHost.MprisCommand(command);
    Refresh();
}

void TQmMpris::Seek(qint64 offset)
{
    const TQmMprisState state = FHost.MprisState();
    if (!state.CanSeek)
        return;
    // A jump to before the start lands on 0: from 3 s back by 5 s gives 0, not -2 s.
    const qint64 target = std::max<qint64>(0, FHost.MprisPosition() + offset);
    // Past the end is taken as a wish for the next item.
    if (state.Length >= 0 && target > state.Length) {
        // With a length of 60 s, 5 s forward from 58 s makes 63 s and goes to the next item, with
        // no Seeked sent from here; a target of exactly 60 s is still sought.
        Command(TQmMprisCommand::Next);
        return;
    }
    // Reports the position the host says it reached, which can differ from the target.
    SendSeeked(FHost.MprisSetPosition(target));
}

void TQmMpris::SetPosition(const QString& trackId, qint64 position)
{
    const TQmMprisState state = FHost.MprisState();
    // A call meant for an item that is no longer open is dropped.
    if (!state.CanSeek || state.FileName.isEmpty() || trackId != CurrentTrackPath(state))
        return;
    // Unlike Seek, a position out of range is ignored, not clamped; 0 and the exact length are
    // accepted. With the length unknown only negative ones are refused.
    if (position < 0 || (state.Length >= 0 && position > state.Length))
        return;
    SendSeeked(FHost.MprisSetPosition(position));
}

void TQmMpris::SetVolume(double volume)
{
    // NaN compares false with both bounds, so clamp would pass it on to the host.
    if (std::isnan(volume))
        return;
    // A request of 1.7 becomes 1.0 and -0.2 becomes 0.0. The Refresh that follows announces the
    // volume the host then reports, not the one requested.
    FHost.MprisSetVolume(std::clamp(volume, 0.0, 1.0));
    Refresh();
}

void TQmMpris::OpenFile(const QString& fileName)
{
    FHost.MprisOpenFile(fileName);
    Refresh();
}

void TQmMpris::Reply(const QDBusMessage& reply) { Bus.send(reply); }

void TQmMpris::NotifySeeked(qint64 microseconds) { SendSeeked(microseconds); }

void TQmMpris::SendSeeked(qint64 microseconds)
{
    // Changed properties go out first, so a client has the current item's metadata before it
    // applies the new position.
    Refresh();
    Q_EMIT PlayerAdaptor->Seeked(microseconds);
}

#include "QmMpris.moc"
