#include "app/QmHandover.h"

#include "controls/QmGuard.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtEndian>

#include <exception>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {

constexpr int HeaderSize = 8;

// Whether the process at the other end of a connected socket runs as this user: the one who
// listened (seen from the sending copy) or who connected (seen from the running copy).
bool PeerIsThisUser(const QLocalSocket* socket)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
            &credentials, &size)
        != 0)
        return false;
    return credentials.uid == geteuid();
}

bool IsPrivateFolder(const QString& folder)
{
    struct stat info { };
    return QDir::isAbsolutePath(folder) && stat(QFile::encodeName(folder).constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
}

} // namespace

QByteArray BuildHandoverBlock(const QStringList& arguments)
{
    QByteArray block;
    for (const QString& argument : arguments) {
        block += argument.toUtf8();
        block += '\0';
    }
    block += '\0';
    return block;
}

std::optional<QStringList> ParseHandoverBlock(const QByteArray& block)
{
    QStringList arguments;
    qsizetype start = 0;
    while (start < block.size()) {
        const qsizetype end = block.indexOf('\0', start);
        if (end < 0)
            return std::nullopt;
        if (end == start)
            return arguments;
        arguments << QString::fromUtf8(block.constData() + start, end - start);
        start = end + 1;
    }
    // The block ended without its closing empty string.
    return std::nullopt;
}

QByteArray BuildHandoverMessage(std::uint32_t tag, const QByteArray& block)
{
    QByteArray message(HeaderSize, '\0');
    qToLittleEndian<quint32>(tag, message.data());
    qToLittleEndian<quint32>(static_cast<quint32>(block.size()), message.data() + 4);
    return message + block;
}

QString HandoverServerName(const QString& title)
{
    QString name = title;
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-')
            c = u'_';
    }
    // Not Qt's runtime location: without the variable it falls back to a folder under /tmp.
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!IsPrivateFolder(folder))
        return {};
    return folder + QStringLiteral("/qmplayer-") + name;
}

QStringList WithoutQtOptions(const QStringList& arguments)
{
    // What QGuiApplication, QApplication and the xcb platform take (Qt 6.4), each with one or
    // two dashes.
    static const QSet<QString> withValue = { QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"), QStringLiteral("qwindowicon"),
        QStringLiteral("icon"), QStringLiteral("session"), QStringLiteral("display"),
        QStringLiteral("name"), QStringLiteral("visual"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("qmljsdebugger") };
    // These also come as -style=fusion.
    static const QSet<QString> joinedValue = { QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("qmljsdebugger") };
    static const QSet<QString> flags
        = { QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("qdevel"),
              QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("testability") };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QStringView option(arguments[i]);
        if (!option.startsWith(u'-')) {
            kept << arguments[i];
            continue;
        }
        option = option.mid(option.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = option.indexOf(u'=');
        const QString key = (equals < 0 ? option : option.left(equals)).toString();
        if (equals < 0 ? flags.contains(key) : joinedValue.contains(key))
            continue;
        if (equals < 0 && withValue.contains(key)) {
            ++i;
            continue;
        }
        kept << arguments[i];
    }
    return kept;
}

std::optional<bool> SendHandover(
    const QString& serverName, const QStringList& arguments, int timeoutMs)
{
    // Qt would look for a relative name in /tmp.
    if (!QDir::isAbsolutePath(serverName))
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(2000))
        return std::nullopt;
    if (!PeerIsThisUser(&socket)) {
        qCWarning(lcApp) << "a process of another user listens on" << serverName;
        return std::nullopt;
    }
    socket.write(BuildHandoverMessage(HandoverTag, BuildHandoverBlock(arguments)));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (socket.bytesAvailable() < 1 && !socket.waitForReadyRead(timeoutMs))
        return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == 1;
}

TQmHandoverServer::TQmHandoverServer(QObject* parent)
    : QObject(parent)
    , Server(new QLocalServer(this))
{
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server, &QLocalServer::newConnection, this, &TQmHandoverServer::Accept);
}

TQmHandoverServer::~TQmHandoverServer() { Server->close(); }

bool TQmHandoverServer::Listen(const QString& serverName)
{
    if (!QDir::isAbsolutePath(serverName))
        return false;
    // Listening replaces a socket file already there, so ask first whether a copy answers on
    // it; a file nobody answers on was left by a copy that did not end cleanly.
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(serverName);
    return Server->listen(serverName);
}

bool TQmHandoverServer::IsListening() const { return Server->isListening(); }

void TQmHandoverServer::Accept()
{
    while (QLocalSocket* socket = Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket)) {
            Answer(socket, false);
            if (OnMalformed)
                OnMalformed();
            continue;
        }
        auto* timer = new QTimer(socket);
        timer->setObjectName(QStringLiteral("ReceiveTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(ReceiveTimeout);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // A peer that went away in the middle of its message sent a truncated block.
            if (!socket->property("qmDone").toBool() && socket->property("qmStarted").toBool()
                && OnMalformed)
                OnMalformed();
        });
        ReadFrom(socket);
    }
}

void TQmHandoverServer::ReadFrom(QLocalSocket* socket)
{
    if (socket->property("qmDone").toBool() || socket->bytesAvailable() == 0)
        return;
    socket->setProperty("qmStarted", true);
    if (socket->bytesAvailable() < HeaderSize)
        return;
    const QByteArray header = socket->peek(HeaderSize);
    const quint32 tag = qFromLittleEndian<quint32>(header.constData());
    const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
    if (size > MaxHandoverBlock || socket->bytesAvailable() > HeaderSize + qint64(size)) {
        Answer(socket, false);
        if (OnMalformed)
            OnMalformed();
        return;
    }
    if (socket->bytesAvailable() < HeaderSize + qint64(size))
        return;
    socket->read(HeaderSize);
    const QByteArray block = socket->read(size);
    // The whole message is here: the peer is no longer a staller, and its going away from now
    // on is no sign of a truncated block.
    socket->setProperty("qmDone", true);
    if (auto* timer = socket->findChild<QTimer*>(QStringLiteral("ReceiveTimer")))
        timer->stop();
    // A block known good is answered at once: the sender ends without waiting for the files
    // to open, and their errors show in this copy.
    const bool wellFormed = tag == HandoverTag && ParseHandoverBlock(block);
    if (wellFormed && Accepting && !Accepting()) {
        Answer(socket, false);
        return;
    }
    if (wellFormed)
        Answer(socket, true);

    // Taking the block may run an event loop (an error box), in which the peer may go away and
    // its socket be deleted.
    const QPointer<QLocalSocket> guard(socket);
    bool taken = false;
    std::exception_ptr error;
    try {
        taken = OnReceived && OnReceived(tag, block);
    } catch (...) {
        error = std::current_exception();
    }
    if (!wellFormed && guard)
        Answer(guard, taken);
    if (error)
        QmGuard([&] { std::rethrow_exception(error); });
}

void TQmHandoverServer::Answer(QLocalSocket* socket, bool taken)
{
    socket->setProperty("qmDone", true);
    socket->putChar(taken ? 1 : 0);
    socket->flush();
    socket->disconnectFromServer();
}
