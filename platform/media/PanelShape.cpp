/*
 * Computes the height change that fits a video panel to its source's aspect, applies it to the
 * window, and restarts the fit timer.
 */
#include "platform/media/PanelShape.h"

#include <QTimer>
#include <QWidget>

namespace media {

int PanelHeightGrowth(int sourceWidth, int sourceHeight, int panelWidth, int panelHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0) return 0;
    // E.g. a 1920x1080 source in a 640x300 panel: 1080 x 640 / 1920 = 360, so the window grows by
    // 60.
    return sourceHeight * panelWidth / sourceWidth - panelHeight;
}

void FitHeightToSource(QWidget *window, const QWidget *panel, int sourceWidth, int sourceHeight) {
    const int grow = PanelHeightGrowth(sourceWidth, sourceHeight, panel->width(), panel->height());
    if (grow != 0) window->resize(window->width(), window->height() + grow);
}

void RestartFitTimer(QTimer *timer) {
    if (!timer) return;
    timer->stop();
    timer->start();
}

}  // namespace media
