/*
 * A progress bar that passes its mouse presses and moves on as signals in widget coordinates, and
 * whose shown range never collapses to an empty one.
 */
#include "platform/ui/TProgressBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

TProgressBar::TProgressBar(QWidget *parent) : QProgressBar(parent) {
    setTextVisible(false);
    setMouseTracking(true);  // moves are reported without a button held, for the hint
    SetMax(100);
    setValue(0);
}

void TProgressBar::mousePressEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    // The press is not passed on to QProgressBar, so only the signal reacts to it.
    emit MouseDown(event->button(), p.x(), p.y());
}

void TProgressBar::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    emit MouseMove(p.x(), p.y());
}

void TProgressBar::SetHint(const UnicodeString &hint) {
    setToolTip(hint);
    if (QToolTip::isVisible()) QToolTip::showText(QCursor::pos(), hint, this);
}

void TProgressBar::SetMax(int maximum) {
    max_ = maximum;
    // SetMax(0) keeps Max() at 0 but shows the range 0 to 1.
    setRange(0, std::max(maximum, 1));
}
