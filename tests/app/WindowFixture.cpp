#include "tests/app/WindowFixture.h"

#include "controls/QmGuard.h"
#include "engine/QmBaseMedia.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>

void WindowFixture::SetUp()
{
    // Before anything uses a bus, so the player reaches the stand-ins.
    Services = std::make_unique<QmDBusStandIns>();
    CreateSettingsObjects();
    Window = new TFMMain({});
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
    // Keys reach the commands of the active window.
    QApplication::setActiveWindow(Window);
}

void WindowFixture::TearDown()
{
    Window->FormDestroy();
    delete Window;
    FreeSettingsObjects();
}

QStringList WindowFixture::Lines() const
{
    QStringList lines;
    for (int i = 0; i < Window->LBPlayList->count(); ++i)
        lines << Window->LBPlayList->item(i)->text();
    return lines;
}

void WindowFixture::Trigger(QAction* action)
{
    Window->UpdateActions();
    // An action disabled outright ignores trigger(), so this turns a command that would silently
    // do nothing into a failure.
    ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    action->trigger();
    QCoreApplication::processEvents();
}

void WindowFixture::Trigger(const char* name)
{
    auto* action = Window->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    Trigger(action);
}

void WindowFixture::Open(const QStringList& files)
{
    // Qt compares null and empty strings as equal, so either one marks a missing clip.
    if (files.contains(QString()))
        GTEST_SKIP() << "clip cannot be made here";
    QmGuard([&] { Window->WMDropFiles(files); });
    ASSERT_TRUE(WaitForState(psPlaying));
    QCoreApplication::processEvents();
}

bool WindowFixture::WaitForState(int state, int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] { return Window->Player && Window->Player->GetState() == state; }, timeoutMs);
}
