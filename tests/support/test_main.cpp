// Test entry: the application object exists for every test (windows, timers, the engine's
// event delivery), and message boxes and beeps are recorded instead of shown.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "tests/support/test_videos.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    test::InstallMessageRecorder();
    return RUN_ALL_TESTS();
}
