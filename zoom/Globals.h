#pragma once
// Lensfold's shared state: the playback graph of the open video, the zoom of the current frame
// (SCALE, XX, YY), the render settings and the windows. Every Lensfold window reads these.
#include <cstdint>

#include "platform/media/DirectShow.h"
#include "platform/text/UnicodeString.h"

class TAboutBox;  // the toolkit's About box, one per program

namespace lensfold {

class TForm1;
class TForm2;
class TForm3;

extern IGraphBuilder *pGraph;
extern IMediaControl *pControl;
extern IMediaEvent *pEvent;
extern IMediaSeeking *g_pSeek;
extern IVideoWindow *pVidWin;
extern IBasicVideo *pBasVid;
extern HRESULT hr;
extern bool OPENED;  // a graph is built and told to run
extern bool PAUSED;

extern double fps;
extern double NORMAL;  // transition time in seconds
extern double XX;      // zoom centre, percent of the frame width
extern double YY;      // zoom centre, percent of the frame height
extern double SCALE;   // zoom size, percent of the frame
extern std::int32_t SleepInterval;  // ms waited after a capture has paused playback
extern std::int32_t RESULT_WIDTH;
extern std::int32_t RESULT_HEIGHT;
extern UnicodeString Effect;  // effect name of the next key point
extern UnicodeString FOUR_CC;
extern UnicodeString ResultFile;
extern UnicodeString FFMPEG;
extern UnicodeString CurPath;  // program directory, no trailing separator
extern UnicodeString SourceFile;
extern UnicodeString CurTime;
extern std::int64_t CurFrame;
extern std::int64_t pos;       // media time
extern std::int64_t Duration;  // media time
extern std::int32_t TABLE_ROW;  // the points-table row the row follow selects
extern std::int32_t srcWidth, srcHeight;
extern bool BUSY;  // the points window is seeking to a key point

extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern TAboutBox *AboutBox;

}  // namespace lensfold
