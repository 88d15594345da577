#pragma once
// Building and releasing one playback of the grid's file: a grid cell or the single view.
#include "platform/media/DirectShow.h"

class QWidget;

namespace tessaly {

// The five interfaces one playback holds, as references into the program's state.
struct PlaybackSlot {
    IGraphBuilder *&graph;
    IMediaControl *&control;
    IMediaEvent *&event;
    IMediaSeeking *&seek;
    IVideoWindow *&window;
};

PlaybackSlot CellSlot(int i);
PlaybackSlot SingleViewSlot();

// Codes of a failed build.
constexpr int PLAY_NO_GRAPH = -1, PLAY_NO_CONTROL = -2, PLAY_NO_EVENT = -3, PLAY_NOT_RUN = -4,
              PLAY_NOT_RENDERED = -5;

// Creates the graph, renders PlayFile into it, puts its picture into the owner at the given
// rectangle and runs it. On failure the step's message is shown, everything obtained is
// released and the code is returned; 0 on success. Records the last result in `hr`.
int BuildPlayback(const PlaybackSlot &slot, QWidget *owner, int left, int top, int width, int height);
// The same without a message: a playback that the user never asked for fails silently.
int BuildPlaybackQuietly(const PlaybackSlot &slot, QWidget *owner, int left, int top, int width, int height);

// Takes the picture off its owner and releases the video window.
void ReleaseVideoWindow(IVideoWindow *&window);
// Releases a cell's playback: picture first, then the stopped graph's interfaces.
void ReleasePlayback(const PlaybackSlot &slot);

// Media time of a position in seconds, truncated.
LONGLONG MediaTime(double seconds);
// Seconds of a media time.
double Seconds(LONGLONG mediaTime);
// A length in media time as whole seconds, remainder dropped.
double WholeSeconds(LONGLONG duration);
// The file's length in whole seconds, remainder dropped.
double WholeSecondsOf(IMediaSeeking *seek);
// True when the playback has reached the end of the file since the last call.
bool ReachedEnd(IMediaEvent *event);

}  // namespace tessaly
