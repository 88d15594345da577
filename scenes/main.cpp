// Episodra, the scene editor.
#include "platform/ui/Application.h"
#include "scenes/ProgramWindows.h"

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    // The window maker and unmaker are passed in, and RunWindows's result becomes the exit status.
    return application.RunWindows(episodra::CreateWindows, episodra::DestroyWindows);
}
