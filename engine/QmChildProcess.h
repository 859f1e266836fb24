#pragma once

// Private to the engine: work run in a child process of its own, for library code that may
// crash on what it reads or wait for ever on a file that does not answer (a pipe, a stalled
// network mount, a drive that retries a bad sector).

#include <QByteArray>

#include <chrono>
#include <functional>
#include <sys/types.h>

struct TQmChildResult {
    enum TEnd {
        ceReplied, // the work ran to its end: Reply is what it returned
        ceFailed, // the child ended otherwise (a crash: Signal says which)
        ceTimedOut, // the child was killed at the limit
    };
    TEnd End = ceFailed;
    QByteArray Reply;
    int Signal = 0;
    pid_t Child = -1;
};

// Runs work in a forked child and returns what it returned. The child starts with the default
// action for every signal and none blocked (so SIGTERM ends it whatever the program set up),
// with its standard error on /dev/null, and may only use what is safe after a fork of a
// threaded process. A child still running after limit is killed and left to a thread of its
// own to reap, since one stuck in the kernel dies only when its call returns; it is killed too
// when the program dies first.
TQmChildResult RunInChild(const std::function<QByteArray()>& work, std::chrono::milliseconds limit);
