#include <QCoreApplication>

#include <gtest/gtest.h>

// GoogleTest's main with a QCoreApplication, so that Core calls can hand back their results.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
