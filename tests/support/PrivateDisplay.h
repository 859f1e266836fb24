#pragma once

#include <sys/types.h>

// An X server (Xvfb) of the test process's own, for tests that read pixels off the screen: a
// grab of a window shows whatever lies on top of it, and on a display shared with tests running
// at the same time that may be another test's window. Started before the QApplication, it
// stands for the session's display in DISPLAY (children of the test use it too), and goes with
// the process, however that ends.
class QmPrivateDisplay {
public:
    // Starts the server on a display number it finds free (QM_SCREEN sets the screen,
    // WIDTHxHEIGHTxDEPTH, as for the session's display); Started tells whether it did.
    QmPrivateDisplay();
    ~QmPrivateDisplay();
    QmPrivateDisplay(const QmPrivateDisplay&) = delete;
    QmPrivateDisplay& operator=(const QmPrivateDisplay&) = delete;

    bool Started() const { return FServer > 0; }

private:
    pid_t FServer = -1;
};
