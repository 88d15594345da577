#pragma once
// Flipdeck's shared state: the instance, the single-instance mutex, the loaded movie, the
// selected movie of every group and the playback graph of the playing movie.
#include <array>

#include "platform/kernel/KernelObjects.h"
#include "platform/media/DirectShow.h"
#include "platform/text/UnicodeString.h"

class TAboutBox;  // the toolkit's About box, one per program

namespace flipdeck {

class TForm1;

extern UnicodeString INSTANCE;  // the instance name: mutex, block, tabs file, caption
extern UnicodeString CurPath;   // folder of the program, without a trailing separator
extern HANDLE hMutex;           // owned by the running copy
extern HANDLE hDataBlock;       // the hand-over block's creation handle, kept by the running copy

extern int CURRENT;   // record loaded into the player, -1 when none
extern int ELEMENTS;  // number of records
// The selected movie tab of every group tab (one entry per possible tab).
extern std::array<int, 1000> CURRENTS;

extern IGraphBuilder *pGraph;
extern IMediaControl *pControl;
extern IMediaEvent *pEvent;
extern IMediaSeeking *g_pSeek;
extern IVideoWindow *pVidWin;
extern HRESULT hr;

extern bool OPENED;      // a graph is built and was run
extern bool PAUSED;      // the open graph is paused
extern bool WHEEL_BUSY;  // the wheel handler is at work

extern TForm1 *Form1;
extern TAboutBox *AboutBox;

}  // namespace flipdeck
