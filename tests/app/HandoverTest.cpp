#include "app/QmHandover.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const char* data, int size) { return QByteArray(data, size); }

TEST(HandoverBlock, LaysOutArgumentsWithTerminators)
{
    EXPECT_EQ(BuildHandoverBlock({}), Bytes("\0", 1));
    EXPECT_EQ(BuildHandoverBlock({ QStringLiteral("a.avi"), QStringLiteral("b c.mpg") }),
        Bytes("a.avi\0b c.mpg\0\0", 15));
    // Non-ASCII names travel as UTF-8 and come back unchanged.
    const QStringList names { QStringLiteral("/v/Äpfel €.mkv"), QStringLiteral("x") };
    EXPECT_EQ(ParseHandoverBlock(BuildHandoverBlock(names)), names);
}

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
    const QByteArray message = BuildHandoverMessage(HandoverTag, Bytes("ab\0\0", 4));
    ASSERT_EQ(message.size(), 12);
    EXPECT_EQ(qFromLittleEndian<quint32>(message.constData()), HandoverTag);
    EXPECT_EQ(qFromLittleEndian<quint32>(message.constData() + 4), 4u);
}

class HandoverServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Name = HandoverServerName(QStringLiteral("QmPlayer test %1").arg(qrand()));
        Server.OnReceived = [this](std::uint32_t tag, const QByteArray& block) {
            Received << qMakePair(tag, block);
            return tag == HandoverTag;
        };
        Server.OnMalformed = [this] { ++Malformed; };
        ASSERT_TRUE(Server.Listen(Name));
    }

    static int qrand() { return static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 100000); }

    // Sends raw bytes from another thread (the server answers on this one) and returns the
    // answer byte, or -1 when the connection closed without one.
    int SendRaw(const QByteArray& bytes, bool closeEarly = false)
    {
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
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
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
    EXPECT_EQ(Received[0].second, block);
    EXPECT_EQ(Malformed, 0);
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
    truncated.chop(3);
    SendRaw(truncated, true);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Malformed == 1; }, 3000));
    EXPECT_TRUE(Received.isEmpty());
}

TEST_F(HandoverServerTest, SendHandoverReportsTheAnswerOrNoRunningCopy)
{
    auto sent = std::async(std::launch::async, [&] {
        return SendHandover(Name, { QStringLiteral("one"), QStringLiteral("two") });
    });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(sent.get(), std::optional<bool>(true));
    ASSERT_EQ(Received.size(), 1);
    EXPECT_EQ(ParseHandoverBlock(Received[0].second), QStringList({ "one", "two" }));

    EXPECT_EQ(SendHandover(Name + QStringLiteral("-nobody"), {}), std::nullopt);
}

TEST_F(HandoverServerTest, TakingTheBlockMayOutlastTheReceiveTimeout)
{
    // Taking the block runs an event loop three times as long as the time a peer has to send
    // it, as an error box left open does.
    Server.ReceiveTimeout = 100;
    Server.OnReceived = [this](std::uint32_t, const QByteArray& block) {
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
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(name));

    TQmHandoverServer first;
    EXPECT_TRUE(first.Listen(name));
    TQmHandoverServer second;
    EXPECT_FALSE(second.Listen(name));
}

} // namespace
