/*
 * Definitions of Lensfold's shared state with their starting values. Every interface pointer and
 * window pointer starts null and OPENED and PAUSED start false. Zoom and render settings start at
 * the defaults below.
 */
#include "zoom/Globals.h"

namespace lensfold {

IGraphBuilder *pGraph = nullptr;
IMediaControl *pControl = nullptr;
IMediaEvent *pEvent = nullptr;
IMediaSeeking *g_pSeek = nullptr;
IVideoWindow *pVidWin = nullptr;
IBasicVideo *pBasVid = nullptr;
HRESULT hr = 0;
bool OPENED = false;
bool PAUSED = false;

double fps = 25.0;
double NORMAL = 2.0;
// XX and YY at 50 with SCALE at 100 are the whole-frame zoom that WholeFrame writes into a row.
double XX = 50.0;
double YY = 50.0;
double SCALE = 100.0;
std::int32_t SleepInterval = 300;
std::int32_t RESULT_WIDTH = 1280;
std::int32_t RESULT_HEIGHT = 720;
UnicodeString Effect = QString::fromUtf8("нормальный");
UnicodeString FOUR_CC = QStringLiteral("X264");
UnicodeString ResultFile = QStringLiteral("Result.avi");
UnicodeString FFMPEG;
UnicodeString CurPath;
UnicodeString SourceFile;
UnicodeString CurTime;
std::int64_t CurFrame = 0;
std::int64_t pos = 0;
std::int64_t Duration = 0;
std::int32_t TABLE_ROW = 0;
std::int32_t srcWidth = 0, srcHeight = 0;
bool BUSY = false;

TForm1 *Form1 = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TAboutBox *AboutBox = nullptr;

}  // namespace lensfold
