#include "engine/QmChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void ResetSignals()
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Fails, harmlessly, for the signals that cannot be caught and those the C library keeps.
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads fd to its end or until deadline; false when the deadline came first.
bool ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, QByteArray& bytes)
{
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready { fd, POLLIN, 0 };
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return false;
        if (polled < 0)
            return true;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        bytes.append(buffer, n);
    }
}

} // namespace

TQmChildResult RunInChild(const std::function<QByteArray()>& work, std::chrono::milliseconds limit)
{
    TQmChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        ResetSignals();
        // Nor may it outlive a program that is killed while it waits.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(1);
        close(pipeFds[0]);
        // A crash here is reported by the parent; the C library's or a sanitizer's own report
        // of it would only look like the program's.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        _exit(WriteAll(pipeFds[1], work()) ? 0 : 1);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return result;
    }
    result.Child = child;
    const bool ended = ReadUntil(pipeFds[0], deadline, result.Reply);
    close(pipeFds[0]);
    if (!ended) {
        kill(child, SIGKILL);
        std::thread([child] {
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        }).detach();
        result.End = TQmChildResult::ceTimedOut;
        result.Reply.clear();
        return result;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.End = TQmChildResult::ceReplied;
    } else {
        result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        result.Reply.clear();
    }
    return result;
}
