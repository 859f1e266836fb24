/*
 * Tests how a second start of the player passes its file names to the copy already running. The
 * names are packed into a block of zero-terminated strings, put behind a header with tag and size,
 * and sent over a local socket; the server gives the block to a callback and answers with one
 * byte. The server works on the test's own event loop, so a client that waits for an answer runs
 * on another thread or in a child process while that loop is kept going. Further tests cover who
 * may connect, when a socket name may be taken and which arguments are passed on.
 */
#include "app/QmHandover.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The size is given because the test data holds zero bytes, at which a QByteArray built from a
// bare literal would end.
QByteArray Bytes(const char* data, int size) { return QByteArray(data, size); }

// The name has to be shorter than sun_path. It is copied without its terminator; the zeroed
// structure supplies that.
sockaddr_un SocketAddress(const QString& name)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

// A child process that finds things out as the user nobody: body runs in it and writes one
// int, its finding, to results. Only system calls there: the test process has threads.
class NobodyChild {
public:
    // Skips (Uid stays 0) where the test does not run as root or there is no user nobody.
    NobodyChild()
    {
        // getpwnam returns a pointer to storage that a later call may overwrite, so the two ids
        // are copied out at once.
        const passwd* nobody = getpwnam("nobody");
        if (geteuid() == 0 && nobody && nobody->pw_uid != 0) {
            Uid = nobody->pw_uid;
            Gid = nobody->pw_gid;
        }
    }
    ~NobodyChild()
    {
        // The check matters: kill with -1, the value before Start, would signal every process this
        // user may reach. The child is killed because it may still sit in a blocking call, and
        // waitpid then clears its process entry.
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Results >= 0)
            close(Results);
    }
    NobodyChild(const NobodyChild&) = delete;
    NobodyChild& operator=(const NobodyChild&) = delete;

    // Returns nothing because the ASSERT macros leave a function with a plain return. In the
    // parent it comes back as soon as the child is forked.
    void Start(const std::function<int()>& body)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        Pid = fork();
        ASSERT_GE(Pid, 0);
        if (Pid == 0) {
            close(fds[0]);
            const int finding = body();
            (void)!write(fds[1], &finding, sizeof finding);
            // Leaves without running destructors or exit handlers, which belong to the copied test
            // process.
            _exit(0);
        }
        // With the parent's write end closed, the child holds the last one. If it dies without a
        // finding, the pipe reports its end and Finding gives -1000 at once instead of waiting for
        // the timeout.
        close(fds[1]);
        Results = fds[0];
    }
    // Drops root for nobody, in the child.
    bool BecomeNobody() const
    {
        // The order is fixed: changing the groups needs root, so the user id goes last. After
        // setuid the child cannot get root back.
        return setgroups(0, nullptr) == 0 && setgid(Gid) == 0 && setuid(Uid) == 0;
    }
    // The child's finding, waiting for it with this thread's events going on; -1000 when none
    // came within the time.
    int Finding(int timeoutMs = 10000)
    {
        int finding = -1000;
        const bool came = QTest::qWaitFor(
            [&] {
                // A poll of zero length returns at once, so this thread's events, among them those
                // of a server the child talks to, are served between two looks.
                pollfd ready { Results, POLLIN, 0 };
                return poll(&ready, 1, 0) == 1;
            },
            timeoutMs);
        if (came && read(Results, &finding, sizeof finding) != sizeof finding)
            finding = -1000;
        return finding;
    }

    uid_t Uid = 0;
    gid_t Gid = 0;

private:
    pid_t Pid = -1;
    int Results = -1;
};

TEST(HandoverBlock, LaysOutArgumentsWithTerminators)
{
    // The closing empty string is there even without names, which gives the single zero byte. The
    // two names below take 6 + 8 bytes with their terminators, and the closing one makes 15.
    EXPECT_EQ(BuildHandoverBlock({}), Bytes("\0", 1));
    EXPECT_EQ(BuildHandoverBlock({ QStringLiteral("a.avi"), QStringLiteral("b c.mpg") }),
        Bytes("a.avi\0b c.mpg\0\0", 15));
    // Non-ASCII names travel as UTF-8 and come back unchanged.
    const QStringList names { QStringLiteral("/v/Äpfel €.mkv"), QStringLiteral("x") };
    EXPECT_EQ(ParseHandoverBlock(BuildHandoverBlock(names)), names);
}

// An empty list and a refusal are different results: one zero byte is a valid hand-over of
// nothing, while a block of no bytes lacks even the closing string.
TEST(HandoverBlock, ParsesWellFormedAndRefusesMalformedBlocks)
{
    struct Case {
        QByteArray block;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        { Bytes("\0", 1), QStringList {} },
        { Bytes("a\0b\0\0", 5), QStringList { "a", "b" } },
        // The walk stops at the empty string: what follows is never read.
        { Bytes("a\0\0junk", 7), QStringList { "a" } },
        { Bytes("a\0b", 3), std::nullopt }, // a string runs off the end
        { Bytes("a\0b\0", 4), std::nullopt }, // no closing empty string
        { QByteArray(), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHandoverBlock(c.block), c.expected) << c.block.toHex().constData();
}

TEST(HandoverMessage, HeaderCarriesTagAndSizeLittleEndian)
{
    // The tag takes bytes 0 to 3 and the size bytes 4 to 7. The size counts the block alone, so
    // the message has 8 + 4 = 12 bytes while the field says 4.
    const QByteArray message = BuildHandoverMessage(HandoverTag, Bytes("ab\0\0", 4));
    ASSERT_EQ(message.size(), 12);
    EXPECT_EQ(qFromLittleEndian<quint32>(message.constData()), HandoverTag);
    EXPECT_EQ(qFromLittleEndian<quint32>(message.constData() + 4), 4u);
}

// Runs a listening server on the test's thread. Blocks that get through collect in Received and
// refused messages are counted in Malformed, so a test can tell a declined message (neither
// changes) from a malformed one.
class HandoverServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Name = HandoverServerName(QStringLiteral("QmPlayer test %1").arg(qrand()));
        // The return value becomes the answer byte, 1 for true and 0 for false. Blocks are
        // recorded whatever their tag, so a test can see that an unknown one came this far.
        Server.OnReceived = [this](std::uint32_t tag, const QByteArray& block) {
            Received << qMakePair(tag, block);
            return tag == HandoverTag;
        };
        Server.OnMalformed = [this] { ++Malformed; };
        ASSERT_TRUE(Server.Listen(Name));
    }

    // Taken from the clock, from 0 to 99999; two calls within one millisecond give the same
    // number.
    static int qrand() { return static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 100000); }

    // Sends raw bytes from another thread (the server answers on this one) and returns the
    // answer byte, or -1 when the connection closed without one.
    int SendRaw(const QByteArray& bytes, bool closeEarly = false)
    {
        // The lambda may capture by reference because SendRaw does not return before the thread is
        // done. It gives -2 when no connection came about, which keeps that apart from a missing
        // answer.
        auto answer = std::async(std::launch::async, [&] {
            QLocalSocket socket;
            socket.connectToServer(Name);
            if (!socket.waitForConnected(3000))
                return -2;
            socket.write(bytes);
            socket.waitForBytesWritten(3000);
            if (closeEarly) {
                socket.disconnectFromServer();
                return -1;
            }
            if (!socket.waitForReadyRead(5000))
                return -1;
            char c = 0;
            return socket.getChar(&c) ? int(c) : -1;
        });
        // Simply blocking on the future would leave the client without its answer, which only this
        // thread's event loop can produce.
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        // One more round for what came in just as the client finished, such as the end of its
        // connection.
        QCoreApplication::processEvents();
        return answer.get();
    }

    QString Name;
    TQmHandoverServer Server;
    QList<QPair<std::uint32_t, QByteArray>> Received;
    int Malformed = 0;
};

TEST_F(HandoverServerTest, TakesAWellFormedMessageAndAnswersOne)
{
    const QByteArray block = BuildHandoverBlock({ QStringLiteral("/a.avi") });
    EXPECT_EQ(SendRaw(BuildHandoverMessage(HandoverTag, block)), 1);
    ASSERT_EQ(Received.size(), 1);
    // The callback gets the block alone, without the eight header bytes.
    EXPECT_EQ(Received[0].second, block);
    EXPECT_EQ(Malformed, 0);
}

TEST_F(HandoverServerTest, ACopyThatIsNotAcceptingDeclinesAWellFormedMessage)
{
    bool accepting = false;
    // The server asks this anew for each message, so flipping the flag is enough to turn the
    // answer from 0 to 1. A declined message is not counted as malformed.
    Server.Accepting = [&] { return accepting; };
    const QByteArray message = BuildHandoverMessage(HandoverTag, BuildHandoverBlock({ "/a.avi" }));
    EXPECT_EQ(SendRaw(message), 0);
    EXPECT_TRUE(Received.isEmpty());
    EXPECT_EQ(Malformed, 0);

    accepting = true;
    EXPECT_EQ(SendRaw(message), 1);
    EXPECT_EQ(Received.size(), 1);
}

TEST_F(HandoverServerTest, AnotherTagIsHandedOnAndAnsweredZero)
{
    EXPECT_EQ(SendRaw(BuildHandoverMessage(0x12345678, Bytes("\0", 1))), 0);
    ASSERT_EQ(Received.size(), 1);
    EXPECT_EQ(Received[0].first, 0x12345678u);
}

TEST_F(HandoverServerTest, RefusesOversizedAndOverlongMessagesUnread)
{
    QByteArray oversized = BuildHandoverMessage(HandoverTag, Bytes("\0", 1));
    // Overwrites the size field with one more than the limit, though a single byte follows. The
    // refusal has to come from the header alone, as the declared bytes never arrive.
    qToLittleEndian<quint32>(MaxHandoverBlock + 1, oversized.data() + 4);
    EXPECT_EQ(SendRaw(oversized), 0);
    // More bytes than the header declares.
    EXPECT_EQ(SendRaw(BuildHandoverMessage(HandoverTag, Bytes("\0", 1)) + "extra"), 0);
    EXPECT_TRUE(Received.isEmpty());
    EXPECT_EQ(Malformed, 2);
}

TEST_F(HandoverServerTest, TruncatedMessageIsMalformed)
{
    QByteArray truncated = BuildHandoverMessage(HandoverTag, Bytes("abcdef\0\0", 8));
    // The header still says 8 bytes, but only 5 of them are sent before the client closes.
    truncated.chop(3);
    SendRaw(truncated, true);
    // The client leaves without reading an answer, so the server may notice the end only after
    // SendRaw is back.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Malformed == 1; }, 3000));
    EXPECT_TRUE(Received.isEmpty());
}

TEST_F(HandoverServerTest, SendHandoverReportsTheAnswerOrNoRunningCopy)
{
    // SendHandover blocks until it is answered, so it needs a thread of its own while the server
    // runs on this one.
    auto sent = std::async(std::launch::async, [&] {
        return SendHandover(Name, { QStringLiteral("one"), QStringLiteral("two") });
    });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(sent.get(), std::optional<bool>(true));
    ASSERT_EQ(Received.size(), 1);
    EXPECT_EQ(ParseHandoverBlock(Received[0].second), QStringList({ "one", "two" }));

    // An empty result means that no running copy was reached, unlike false, which is a refusal by
    // one. Nobody listens here, so the call can run on this thread.
    EXPECT_EQ(SendHandover(Name + QStringLiteral("-nobody"), {}), std::nullopt);
}

TEST_F(HandoverServerTest, TakingTheBlockMayOutlastTheReceiveTimeout)
{
    // Taking the block runs an event loop three times as long as the time a peer has to send
    // it, as an error box left open does.
    Server.ReceiveTimeout = 100;
    Server.OnReceived = [this](std::uint32_t, const QByteArray& block) {
        // This loop also serves the server's timers and sockets. A receive limit of 100 ms still
        // counting would run out during the 300 ms spent here and cost the client its answer.
        QEventLoop box;
        QTimer::singleShot(3 * Server.ReceiveTimeout, &box, &QEventLoop::quit);
        box.exec();
        Received << qMakePair(HandoverTag, block);
        return true;
    };
    EXPECT_EQ(SendRaw(BuildHandoverMessage(HandoverTag, BuildHandoverBlock({ "/a.avi" }))), 1);
    EXPECT_EQ(Received.size(), 1);
    EXPECT_EQ(Malformed, 0);
}

TEST(HandoverServer, ReplacesAStaleSocketButNotALiveOne)
{
    const QString name = HandoverServerName(QStringLiteral("stale test"));
    // A socket file nobody listens on, as a copy that crashed leaves it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = SocketAddress(name);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing leaves the file in place: bind made it, and only removing it by name takes it away.
    close(fd);
    ASSERT_TRUE(QFile::exists(name));

    // Stays in scope, and so goes on listening, while the second server tries the same name.
    TQmHandoverServer first;
    EXPECT_TRUE(first.Listen(name));
    TQmHandoverServer second;
    EXPECT_FALSE(second.Listen(name));
}

TEST_F(HandoverServerTest, AClientOfAnotherUserIsRefusedUnread)
{
    NobodyChild child;
    if (!child.Uid)
        GTEST_SKIP() << "needs root and the user nobody";
    // Only the folder and the socket's own mode keep another user out; opened here so that
    // the server's own check is what is left.
    QTemporaryDir open;
    const QString name = open.filePath(QStringLiteral("handover"));
    TQmHandoverServer server;
    // These callbacks write to the fixture's Received and Malformed, so the checks below see what
    // this second server does.
    server.OnReceived = Server.OnReceived;
    server.OnMalformed = Server.OnMalformed;
    ASSERT_TRUE(server.Listen(name));
    // Done after Listen, since the socket file does not exist before. A connecting user needs
    // both: search permission on the folder and write permission on the socket.
    ASSERT_EQ(chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0777), 0);
    // Address and message are built before the fork, because the child may only make system calls.
    const sockaddr_un address = SocketAddress(name);
    const QByteArray message = BuildHandoverMessage(HandoverTag, BuildHandoverBlock({ "/a.avi" }));
    // The negative findings name the step that failed: -2 for giving up root, -3 for connecting,
    // -1 for no answer. A finding of 0 is the server's own answer byte.
    child.Start([&] {
        if (!child.BecomeNobody())
            return -2;
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return -3;
        (void)!write(fd, message.constData(), size_t(message.size()));
        pollfd ready { fd, POLLIN, 0 };
        char answer = -1;
        if (poll(&ready, 1, 5000) != 1 || read(fd, &answer, 1) != 1)
            return -1;
        return int(answer);
    });
    EXPECT_EQ(child.Finding(), 0);
    EXPECT_TRUE(Received.isEmpty());
    // Such a client counts as malformed although its message is well formed.
    EXPECT_EQ(Malformed, 1);
}

TEST(HandoverServer, ANameTakenByAnotherUserGetsNoFileNames)
{
    NobodyChild child;
    if (!child.Uid)
        GTEST_SKIP() << "needs root and the user nobody";
    // The name is taken before this user's first copy starts: bound here, listened on as
    // nobody, who is then the one a connection reaches.
    const QString name = HandoverServerName(QStringLiteral("taken test"));
    ASSERT_FALSE(name.isEmpty());
    const sockaddr_un address = SocketAddress(name);
    // The child writes to this pipe once it listens; without that signal the sender could connect
    // too early and find nobody for the wrong reason.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child.Start([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding comes first, while still root, as nobody may not create files in the private
        // runtime folder. On Linux the peer's user is the one in effect at listen, so root has to
        // be given up before that call.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || !child.BecomeNobody() || listen(fd, 4) != 0)
            return -2;
        (void)!write(ready[1], "x", 1);
        const int peer = accept(fd, nullptr, nullptr);
        pollfd readable { peer, POLLIN, 0 };
        char bytes[64];
        if (poll(&readable, 1, 3000) != 1)
            return -1;
        // poll also reports a closed connection as readable, and read then gives 0: the sender
        // hung up without writing a byte.
        return int(read(peer, bytes, sizeof bytes));
    });
    // Without this copy of the write end, a child that fails early ends the pipe, and the read
    // below fails instead of blocking.
    close(ready[1]);
    char x = 0;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    close(ready[0]);

    // The sending copy takes it for no running copy at all, and goes on to show its window.
    EXPECT_EQ(SendHandover(name, { QStringLiteral("/home/me/secret.avi") }), std::nullopt);
    EXPECT_EQ(child.Finding(), 0) << "bytes the other user read";
}

TEST(HandoverName, WithoutAPrivateRuntimeFolderCopiesDoNotMeet)
{
    // The variable belongs to the whole process, so its value is kept and put back after the
    // cases.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir root;
    const auto folder = [&](const char* relative, int mode) {
        const QString path = root.filePath(QLatin1String(relative));
        QDir().mkpath(path);
        // Sets the exact mode, since the mode of a newly made folder depends on the process's
        // umask.
        chmod(QFile::encodeName(path).constData(), mode_t(mode));
        return path;
    };
    const QString own = folder("own", 0700);
    QFile file(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A name comes only from an absolute path to an existing folder that is closed to others: mode
    // 0700 passes, while 0755 fails even though others could only read it.
    const struct {
        std::optional<QString> Runtime;
        bool Named;
    } cases[] = {
        { own, true },
        { std::nullopt, false },
        { QString(), false },
        { QStringLiteral("own"), false }, // relative
        { folder("shared", 0777), false },
        { folder("readable", 0755), false },
        { file.fileName(), false },
        { root.filePath(QStringLiteral("missing")), false },
    };
    for (const auto& c : cases) {
        if (c.Runtime)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*c.Runtime));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString name = HandoverServerName(QStringLiteral("QmPlayer v0.7.2"));
        const std::string shown = c.Runtime ? c.Runtime->toStdString() : "(unset)";
        if (c.Named) {
            EXPECT_EQ(name, own + QStringLiteral("/qmplayer-QmPlayer_v0.7.2")) << shown;
        } else {
            EXPECT_TRUE(name.isEmpty()) << shown << ": " << name.toStdString();
            // An empty name has to be refused at both ends: nothing listens on it and nothing is
            // sent to it.
            TQmHandoverServer server;
            EXPECT_FALSE(server.Listen(name)) << shown;
            EXPECT_EQ(SendHandover(name, {}), std::nullopt) << shown;
        }
    }
    qputenv("XDG_RUNTIME_DIR", runtime);
    // There is no falling back to the temporary folder, which all users share.
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/qmplayer-QmPlayer_v0.7.2")));
}

TEST(HandoverArguments, QtsOwnOptionsAreNotHandedOver)
{
    // An option may have one dash or two, and its value may follow "=" or be the next argument,
    // which then goes with it. Options without a value take nothing along: -widgetcount leaves the
    // next argument alone, and -reverse=1 is not such an option and stays. Anything else with a
    // dash stays as a file name.
    const struct {
        QStringList Arguments;
        QStringList Files;
    } cases[] = {
        { { "-style", "fusion", "a.avi" }, { "a.avi" } },
        { { "a.avi", "-style=fusion", "--platform", "xcb", "b.avi" }, { "a.avi", "b.avi" } },
        { { "-display", ":1", "-reverse", "-qwindowgeometry", "640x480", "a.avi" }, { "a.avi" } },
        { { "--stylesheet=x.qss", "-widgetcount", "-platformtheme", "gtk3", "a.avi" },
            { "a.avi" } },
        // A value that looks like an option is still the option's value.
        { { "-qwindowtitle", "-style", "a.avi" }, { "a.avi" } },
        { { "-", "--", "-x.avi", "-reverse=1", "a.avi" },
            { "-", "--", "-x.avi", "-reverse=1", "a.avi" } },
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutQtOptions(c.Arguments), c.Files) << c.Arguments.join(u' ').toStdString();
}

} // namespace
