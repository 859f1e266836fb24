#pragma once

#include "app/MainFM.h"
#include "tests/support/DBusStandIns.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

class QAction;

// The main window as a user meets it: shown, active, over fresh settings, with stand-ins for the
// desktop's bus services.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QStringList Lines() const;
    // Runs a command the way a click does: after the enabling rules, which must allow it.
    void Trigger(QAction* action);
    void Trigger(const char* name);
    // Files dropped on the video panel, through the guard a drop runs in; waits until the first
    // plays. Skips the test when a clip could not be made.
    void Open(const QStringList& files);
    bool WaitForState(int state, int timeoutMs = 10000) const;

    std::unique_ptr<QmDBusStandIns> Services;
    TFMMain* Window = nullptr;
};
