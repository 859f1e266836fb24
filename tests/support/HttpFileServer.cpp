/*
 * Reads the whole file into memory at construction and answers a request with all of it in one
 * HTTP/1.0 reply, then closes the connection. A connection's readyRead leads to Answer, which runs
 * OnRequest before it writes, all on the event loop of the server's thread. When the file cannot
 * be read, the server does not listen.
 */
#include "tests/support/HttpFileServer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>

QmHttpFileServer::QmHttpFileServer(const QString& fileName, const QString& contentType)
    : ContentType(contentType.toLatin1())
    , Name(QFileInfo(fileName).fileName())
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !Server.listen(QHostAddress::LocalHost))
        return;
    Body = file.readAll();
    QObject::connect(&Server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = Server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(
                socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
        }
    });
}

QString QmHttpFileServer::Url() const
{
    if (!Server.isListening())
        return {};
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(Server.serverPort()).arg(Name);
}

void QmHttpFileServer::Answer(QTcpSocket* socket)
{
    // Requests are short: the whole header comes in one read.
    if (!socket->readAll().contains("\r\n\r\n"))
        return;
    // OnRequest may run the event loop, and a client that disconnects meanwhile has its socket
    // deleted; the guarded pointer is then null and nothing is written.
    const QPointer<QTcpSocket> guarded(socket);
    if (OnRequest)
        OnRequest();
    if (!guarded)
        return;
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + ContentType
        + "\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body);
    socket->disconnectFromHost();
}
