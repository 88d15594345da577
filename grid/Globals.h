#pragma once
// Tessaly's playback state: one set of interfaces per grid cell (up to 6 x 6) and one for the
// single view, with the grid's geometry, segments and rates.
#include "platform/media/DirectShow.h"
#include "platform/text/UnicodeString.h"

namespace tessaly {

constexpr int MAX_ITEMS = 36;

extern IGraphBuilder *pGraph[MAX_ITEMS];
extern IMediaControl *pControl[MAX_ITEMS];
extern IMediaEvent *pEvent[MAX_ITEMS];
extern IMediaSeeking *g_pSeek[MAX_ITEMS];
extern IVideoWindow *pVidWin[MAX_ITEMS];

extern IGraphBuilder *pGraph1;
extern IMediaControl *pControl1;
extern IMediaEvent *pEvent1;
extern IMediaSeeking *g_pSeek1;
extern IVideoWindow *pVidWin1;

// Held only while the grid's open reads the video's size and frame time.
extern IBasicVideo *bVideo;
extern HRESULT hr;

extern bool OPENED, PAUSED;    // the grid
extern bool OPENED1, PAUSED1;  // the single view

extern UnicodeString CurPath;
extern UnicodeString PlayFile;

extern int COLS, ROWS, ITEMS;
// Each cell's video rectangle in Panel1's client coordinates.
extern int _Left[MAX_ITEMS], _Top[MAX_ITEMS], _Width[MAX_ITEMS], _Height[MAX_ITEMS];
// Start of each cell's segment, seconds.
extern double POSITION[MAX_ITEMS];
// Whole seconds of the file (remainder dropped), kept as a double.
extern double DurationSec;
// Where the single view starts, seconds.
extern double CurrentSec;
extern int VIDEO_WIDTH, VIDEO_HEIGHT;
extern double Speed, Speed1;

}  // namespace tessaly
