#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The hand-over of a second start's command line to the running copy.
//
// Wire form over a local socket: HandoverTag (32 bits), cbData (32 bits), both little-endian,
// then exactly cbData bytes of block: every argument as UTF-8 followed by one 0 byte, and one
// more 0 byte at the end. The receiver answers one byte, 1 when it took the block, 0 when it
// refused it: a malformed block, or a copy that lets every start run on its own declines.

constexpr std::uint32_t HandoverTag = 0x514D5048; // "QMPH"
// A block larger than this is refused unread: no command line comes near it.
constexpr std::uint32_t MaxHandoverBlock = 4 * 1024 * 1024;

QByteArray BuildHandoverBlock(const QStringList& arguments);
// The arguments of a block, walking it up to its empty string and never past its end;
// nothing when a string runs off the end without its 0 byte.
std::optional<QStringList> ParseHandoverBlock(const QByteArray& block);
// Tag, size and block as one message.
QByteArray BuildHandoverMessage(std::uint32_t tag, const QByteArray& block);

// The socket path for a main window title: in the per-user runtime folder ($XDG_RUNTIME_DIR),
// which only the user can enter, so copies of other users and other versions never meet. Empty
// when there is no such folder of this user's with mode 0700: then copies do not meet at all,
// as a name in a shared folder could be taken by another user.
QString HandoverServerName(const QString& title);

// The command-line arguments without Qt's own options (-style fusion, -platform xcb, ...): what
// a QApplication leaves of them. A second start hands over without one.
QStringList WithoutQtOptions(const QStringList& arguments);

// Sends arguments to the copy listening under serverName and waits for its answer.
// Nothing when no copy of this user's listens there (a process of another user that does gets
// nothing); otherwise whether it answered 1 (false also when no answer came in timeoutMs).
std::optional<bool> SendHandover(
    const QString& serverName, const QStringList& arguments, int timeoutMs = 30000);

// The running copy's side: listens under a server name and hands each complete, well-formed
// message to OnReceived on the GUI thread. Malformed messages (other user, truncated, oversized,
// bytes past cbData) are refused with answer 0.
class TQmHandoverServer : public QObject {
    Q_OBJECT
public:
    explicit TQmHandoverServer(QObject* parent = nullptr);
    ~TQmHandoverServer() override;
    TQmHandoverServer(const TQmHandoverServer&) = delete;
    TQmHandoverServer& operator=(const TQmHandoverServer&) = delete;

    // Starts listening; removes a stale socket that no copy answers on. False when another
    // copy already listens there.
    bool Listen(const QString& serverName);
    bool IsListening() const;

    // Gets the tag and the block of a complete message; returns whether it was taken. When it
    // throws, the server answers 0 first and then shows the error through the guard, so the
    // sender is never kept waiting by an error box.
    std::function<bool(std::uint32_t tag, const QByteArray& block)> OnReceived;
    // Asked for every well-formed message before it is answered: when it is set and gives
    // false, the message is declined with answer 0 and not handed to OnReceived.
    std::function<bool()> Accepting;
    // Called after a malformed message was refused with answer 0.
    std::function<void()> OnMalformed;
    // A peer that connects and does not send its whole message within this many milliseconds
    // is dropped.
    int ReceiveTimeout = 10000;

private:
    void Accept();
    void ReadFrom(QLocalSocket* socket);
    void Answer(QLocalSocket* socket, bool taken);

    QLocalServer* Server;
};
