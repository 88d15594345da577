#pragma once
// The height fit of a window that plays a video in one of its panels: a one-shot timer, restarted
// by every resize, resume and open, after whose interval the window's height changes so that the
// panel takes the source's aspect at its present width. The height change is itself a resize, so
// one more fit follows and changes nothing.
class QTimer;
class QWidget;

namespace media {

// By how many pixels the window's height must change: source height x panel width / source
// width - panel height, in integers, the quotient truncated. 0 without a source size (a file with
// sound only), which has no aspect to fit.
int PanelHeightGrowth(int sourceWidth, int sourceHeight, int panelWidth, int panelHeight);

// Changes the window's height by the growth of its video panel; nothing when it is 0.
void FitHeightToSource(QWidget *window, const QWidget *panel, int sourceWidth, int sourceHeight);

// Stops and starts the fit timer, so that the fit follows its interval after the last restart.
// A timer not made yet (a resize while the window is being built) is left alone.
void RestartFitTimer(QTimer *timer);

}  // namespace media
