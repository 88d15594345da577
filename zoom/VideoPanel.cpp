/*
 * A black panel that re-emits each mouse press on it as MouseDown, with the button, the modifiers
 * and the point in panel coordinates.
 */
#include "zoom/VideoPanel.h"

#include <QMouseEvent>

namespace lensfold {

VideoPanel::VideoPanel(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void VideoPanel::mousePressEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

}  // namespace lensfold
