// gtest entry for every test executable: a private settings store and runtime folder, and a
// QApplication on whatever display the test script started, or on a display of the test's own
// when QM_TEST_OWN_DISPLAY is set (the suites that read the screen).
#include "tests/support/PrivateDisplay.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>
#include <optional>

int main(int argc, char** argv)
{
    bool listOnly = false;
    for (int i = 1; i < argc; ++i)
        listOnly = listOnly || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    testing::InitGoogleTest(&argc, argv);
    if (listOnly)
        return RUN_ALL_TESTS();

    // Each test process gets its own settings store and runtime folder, so tests never see the
    // user's settings nor each other's.
    QTemporaryDir home;
    QmTestEnvironment::Prepare(home.path());
    // Outlives the application, which must not lose its display.
    std::optional<QmPrivateDisplay> display;
    if (qEnvironmentVariableIsSet("QM_TEST_OWN_DISPLAY") && !display.emplace().Started())
        return 1;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
