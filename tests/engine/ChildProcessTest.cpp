/*
 * Runs small functions in a child process through RunInChild and checks what is reported of each
 * end: a reply, a crash with its signal, or a kill at the time limit. WaitForEver stands for work
 * that hangs, and Gone asks the kernel whether a child is really over. The signal test changes
 * this process's own signal setup, so it has to put it back before the next test.
 */
#include "engine/QmChildProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

void Ignore(int) { }

[[noreturn]] void WaitForEver()
{
    // pause() returns once a handler has run, so the loop goes back to waiting: a signal that is
    // merely handled does not end this child.
    for (;;)
        pause();
}

// Ended, also when only a zombie is left that no one reaps.
bool Gone(pid_t child)
{
    // 100 looks 20 ms apart: a child still there after about two seconds counts as alive.
    for (int i = 0; i < 100; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        // No stat file means no process. Otherwise the state letter follows the name's closing
        // bracket, and Z marks a zombie.
        if (!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

} // namespace

TEST(ChildProcess, TheWorksReplyOrTheCrashIsReported)
{
    TQmChildResult replied = RunInChild([] { return QByteArray("titles"); }, 5s);
    EXPECT_EQ(replied.End, TQmChildResult::ceReplied);
    EXPECT_EQ(replied.Reply, QByteArray("titles"));

    TQmChildResult crashed = RunInChild([]() -> QByteArray { abort(); }, 5s);
    EXPECT_EQ(crashed.End, TQmChildResult::ceFailed);
    EXPECT_EQ(crashed.Signal, SIGABRT);
    EXPECT_TRUE(crashed.Reply.isEmpty());
}

TEST(ChildProcess, AChildThatDoesNotEndIsKilledAtTheLimit)
{
    const auto start = std::chrono::steady_clock::now();
    const TQmChildResult result = RunInChild([]() -> QByteArray { WaitForEver(); }, 300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.End, TQmChildResult::ceTimedOut);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 2s);
    ASSERT_GT(result.Child, 0);
    EXPECT_TRUE(Gone(result.Child));
}

// The program's quit handler writes to its own pipe and goes on: in the child it would keep
// SIGTERM from ending a read that hangs. Nor may a signal the program blocks stay blocked.
TEST(ChildProcess, SigtermEndsTheChildWhateverTheProgramSetUp)
{
    struct sigaction action { };
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    struct sigaction old { };
    ASSERT_EQ(sigaction(SIGTERM, &action, &old), 0);
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    // A forked child inherits both the handler and this mask, which is what the loop below puts to
    // the test.
    pthread_sigmask(SIG_BLOCK, &hup, nullptr);

    for (int signal : { SIGTERM, SIGHUP }) {
        const TQmChildResult result = RunInChild(
            [signal]() -> QByteArray {
                raise(signal);
                WaitForEver();
            },
            3s);
        EXPECT_EQ(result.End, TQmChildResult::ceFailed) << signal;
        EXPECT_EQ(result.Signal, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &hup, nullptr);
    sigaction(SIGTERM, &old, nullptr);
}

TEST(ChildProcess, TheChildDiesWithAProgramKilledWhileItWaits)
{
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    // The fork plays the program, so that it can be killed while it waits in RunInChild; its child
    // sends its own pid through the pipe.
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        RunInChild(
            [&]() -> QByteArray {
                const pid_t self = getpid();
                write(pidPipe[1], &self, sizeof self);
                WaitForEver();
            },
            60s);
        _exit(0);
    }
    close(pidPipe[1]);
    pid_t child = -1;
    ASSERT_EQ(read(pidPipe[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(pidPipe[0]);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    EXPECT_TRUE(Gone(child));
    kill(child, SIGKILL);
}
