/*
 * Defines the program-wide state the grid shares: the per-cell playback interface arrays, the
 * single view's interfaces, the open and pause flags, the cells' layout and segment positions, and
 * the playback rates.
 */
#include "grid/Globals.h"

namespace tessaly {

IGraphBuilder *pGraph[MAX_ITEMS] = {};
IMediaControl *pControl[MAX_ITEMS] = {};
IMediaEvent *pEvent[MAX_ITEMS] = {};
IMediaSeeking *g_pSeek[MAX_ITEMS] = {};
IVideoWindow *pVidWin[MAX_ITEMS] = {};

IGraphBuilder *pGraph1 = nullptr;
IMediaControl *pControl1 = nullptr;
IMediaEvent *pEvent1 = nullptr;
IMediaSeeking *g_pSeek1 = nullptr;
IVideoWindow *pVidWin1 = nullptr;

IBasicVideo *bVideo = nullptr;
HRESULT hr = 0;

bool OPENED = false, PAUSED = false;
bool OPENED1 = false, PAUSED1 = false;

UnicodeString CurPath;
UnicodeString PlayFile;

// ITEMS starts as COLS times ROWS; the per-cell arrays hold MAX_ITEMS, so ITEMS must never exceed
// that.
int COLS = 3, ROWS = 3, ITEMS = 9;
int _Left[MAX_ITEMS] = {}, _Top[MAX_ITEMS] = {}, _Width[MAX_ITEMS] = {}, _Height[MAX_ITEMS] = {};
double POSITION[MAX_ITEMS] = {};
double DurationSec = 0.0;
double CurrentSec = 0.0;
int VIDEO_WIDTH = 640, VIDEO_HEIGHT = 480;
double Speed = 1.0, Speed1 = 1.0;

}  // namespace tessaly
