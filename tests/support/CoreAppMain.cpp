#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of the serial line: the port needs an application object for its notifiers.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
