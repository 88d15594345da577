/*
 * Defines the shared state declared in Globals.h with its start values: zero counts, false flags,
 * and null handles and interfaces.
 */
#include "tabs/Globals.h"

namespace flipdeck {

UnicodeString INSTANCE;
UnicodeString CurPath;
HANDLE hMutex = nullptr;
HANDLE hDataBlock = nullptr;

int CURRENT = 0;
int ELEMENTS = 0;
// Value-initialized, so every group starts at tab 0.
std::array<int, 1000> CURRENTS{};

IGraphBuilder *pGraph = nullptr;
IMediaControl *pControl = nullptr;
IMediaEvent *pEvent = nullptr;
IMediaSeeking *g_pSeek = nullptr;
IVideoWindow *pVidWin = nullptr;
HRESULT hr = 0;

bool OPENED = false;
bool PAUSED = false;
bool WHEEL_BUSY = false;

TForm1 *Form1 = nullptr;
TAboutBox *AboutBox = nullptr;

}  // namespace flipdeck
