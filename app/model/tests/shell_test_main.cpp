#include "tolvane.h"

#include <gtest/gtest.h>

// GoogleTest's main inside the application type itself, so the shell is tested with its own
// look. Without a display of its own a test runs offscreen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Tolvane application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
