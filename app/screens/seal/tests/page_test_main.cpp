#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest's main with a QApplication, for tests that make widgets.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
