// Lensfold, the zoom editor.
#include "platform/ui/Application.h"
#include "zoom/ProgramWindows.h"

// The application runs the windows' creation and teardown, and its result becomes the exit code.
int main(int argc, char **argv) {
    TApplication application(argc, argv);
    return application.RunWindows(lensfold::CreateWindows, lensfold::DestroyWindows);
}
