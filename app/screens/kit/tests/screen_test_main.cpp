#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

// Widget tests need a QApplication, made before any case runs.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
