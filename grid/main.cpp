// Tessaly, the grid player.
#include "grid/ProgramWindows.h"
#include "platform/media/EngineReaper.h"
#include "platform/ui/Application.h"

// Shares allocator arenas before the application exists, then runs the windows CreateWindows
// builds and DestroyWindows tears down.
int main(int argc, char **argv) {
    media::ShareAllocatorArenas();
    TApplication application(argc, argv);
    return application.RunWindows(tessaly::CreateWindows, tessaly::DestroyWindows);
}
