// Flipdeck, the tabbed player: one running copy per instance name.
#include "platform/ui/Application.h"
#include "tabs/ProgramWindows.h"

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    return application.RunWindows([] { return flipdeck::CreateWindows(); }, flipdeck::DestroyWindows);
}
