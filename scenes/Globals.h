#pragma once
// Episodra's shared state: the playback graph of the open video, its flags and texts, the
// program directory and the windows. Every window of the program reads these.
#include <cstdint>

#include "platform/media/DirectShow.h"
#include "platform/text/UnicodeString.h"

class TAboutBox;  // the toolkit's About box, one per program

namespace episodra {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

extern IGraphBuilder *pGraph;
extern IMediaControl *pControl;
extern IMediaEvent *pEvent;
extern IMediaSeeking *g_pSeek;
extern IVideoWindow *pVidWin;
extern IBasicVideo *pBasVid;
extern HRESULT hr;

extern bool OPENED;       // a graph is built and running or paused
extern bool PAUSED;       // the open graph is paused
extern bool INITIALIZED;  // the first open since start is done

extern std::int64_t Duration;  // media time
extern std::int64_t pos;       // current position as last read, media time
extern std::int64_t CurFrame;
extern UnicodeString CurTime;
extern UnicodeString CurPath;  // directory of the program, no trailing separator
extern std::int32_t srcWidth, srcHeight;
extern double fps;
extern double speed;

extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern TForm4 *Form4;
extern TForm5 *Form5;
extern TAboutBox *AboutBox;

}  // namespace episodra
