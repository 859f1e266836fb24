#pragma once

#include <QString>

#include <exception>

// An error the user is told about: the message is already translated and formatted.
// Handlers let it propagate to the one guard at the slot boundary (QmGuard), which shows it.
class EQmError : public std::exception {
public:
    explicit EQmError(QString message)
        : Message(std::move(message))
        , Utf8(Message.toUtf8())
    {
    }
    const char* what() const noexcept override { return Utf8.constData(); }

    QString Message;

private:
    QByteArray Utf8;
};

// Ends the current operation without telling the user anything: the reason was already
// reported (for instance through a player's OnError).
class EQmAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
