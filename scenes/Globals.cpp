/*
 * Defines the state shared by the program's windows: the playback graph interfaces, the open,
 * paused and initialised flags, position and time values, the program directory, the frame size,
 * speed and the window pointers. Each starts null, zero, false or empty, except fps, which starts
 * at 25, and speed, which starts at 1.
 */
#include "scenes/Globals.h"

namespace episodra {

IGraphBuilder *pGraph = nullptr;
IMediaControl *pControl = nullptr;
IMediaEvent *pEvent = nullptr;
IMediaSeeking *g_pSeek = nullptr;
IVideoWindow *pVidWin = nullptr;
IBasicVideo *pBasVid = nullptr;
HRESULT hr = 0;

bool OPENED = false;
bool PAUSED = false;
bool INITIALIZED = false;

std::int64_t Duration = 0;
std::int64_t pos = 0;
std::int64_t CurFrame = 0;
UnicodeString CurTime;
UnicodeString CurPath;
std::int32_t srcWidth = 0, srcHeight = 0;
double fps = 25.0;
double speed = 1.0;

TForm1 *Form1 = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TForm4 *Form4 = nullptr;
TForm5 *Form5 = nullptr;
TAboutBox *AboutBox = nullptr;

}  // namespace episodra
