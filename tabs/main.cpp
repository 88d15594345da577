// Flipdeck, the tabbed player: one running copy per instance name.
#include "platform/kernel/TerminationSignal.h"
#include "platform/ui/Application.h"
#include "tabs/ProgramWindows.h"

int main(int argc, char **argv) {
    // From the first moment: a request to end that comes while the program starts ends it as a
    // close of its window does, once the window stands (the tabs file written).
    CatchTerminationSignals();
    if (const std::optional<int> handedOver = flipdeck::EndAsLaterStart(argc, argv)) return *handedOver;
    TApplication application(argc, argv);
    return application.RunWindows([&] { return flipdeck::CreateWindows(argc, argv); }, flipdeck::DestroyWindows);
}
