/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until a full line with a number has come, and only then sets FServer and DISPLAY; on
 * failure it leaves DISPLAY alone. The destructor stops the server and reaps it.
 */
#include "tests/support/PrivateDisplay.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the server may take to say it is ready.
constexpr int StartTimeout = 15000; // ms

} // namespace

QmPrivateDisplay::QmPrivateDisplay()
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return;
    const QByteArray screen = qEnvironmentVariableIsEmpty("QM_SCREEN")
        ? QByteArrayLiteral("1280x1024x24")
        : qgetenv("QM_SCREEN");
    const QByteArray fd = QByteArray::number(ready[1]);
    const pid_t parent = getpid();
    const pid_t server = fork();
    if (server == 0) {
        // The server goes when the test does, even when it is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, in which case no signal would come.
        if (getppid() != parent)
            _exit(1);
        // The pipe was made close-on-exec; this end must stay open across execlp for the server to
        // write to it.
        fcntl(ready[1], F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // -displayfd: the server takes the first free display and writes its number there.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(),
            "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a server that exits early ends the pipe, and the read below
    // returns 0 instead of waiting for the timeout.
    close(ready[1]);
    if (server < 0) {
        close(ready[0]);
        return;
    }
    QByteArray number;
    pollfd watch { ready[0], POLLIN, 0 };
    char c = 0;
    // Reads one byte at a time up to the newline; the timeout applies to each byte. A reply of
    // "57" and a newline makes DISPLAY ":57".
    while (
        !number.endsWith('\n') && poll(&watch, 1, StartTimeout) > 0 && read(ready[0], &c, 1) == 1)
        number += c;
    close(ready[0]);
    bool ok = false;
    number.trimmed().toInt(&ok);
    if (!number.endsWith('\n') || !ok) {
        qWarning("Xvfb did not start a display of the test's own");
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return;
    }
    FServer = server;
    qputenv("DISPLAY", ":" + number.trimmed());
}

QmPrivateDisplay::~QmPrivateDisplay()
{
    if (FServer <= 0)
        return;
    kill(FServer, SIGTERM);
    waitpid(FServer, nullptr, 0);
}
