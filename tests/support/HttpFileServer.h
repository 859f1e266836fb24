#pragma once

#include <QByteArray>
#include <QTcpServer>

#include <functional>

// Serves one file's bytes over HTTP on the loopback from the thread it lives on, so a player
// that reads from it gets data only while that thread handles events. Before each answer it
// runs OnRequest, which sees the program in the middle of opening the file.
class QmHttpFileServer : public QObject {
public:
    // Listens at once; Url() is empty when it cannot.
    QmHttpFileServer(const QString& fileName, const QString& contentType);

    QString Url() const;
    std::function<void()> OnRequest;

private:
    void Answer(QTcpSocket* socket);

    QTcpServer Server;
    QByteArray Body;
    QByteArray ContentType;
    QString Name;
};
