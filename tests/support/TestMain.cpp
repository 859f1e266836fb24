// gtest entry for every test executable: a private settings store and runtime folder, and a
// QApplication on whatever display the test script started.
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
