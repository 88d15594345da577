// Flipdeck, the tabbed player: one running copy per instance name.
#include "platform/ui/Application.h"
#include "tabs/ProgramWindows.h"

int main(int argc, char **argv) {
    if (const std::optional<int> handedOver = flipdeck::EndAsLaterStart(argc, argv)) return *handedOver;
    TApplication application(argc, argv);
    return application.RunWindows([] { return flipdeck::CreateWindows(); }, flipdeck::DestroyWindows);
}
