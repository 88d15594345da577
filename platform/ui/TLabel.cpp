/*
 * Turns a left-button press and release inside the label into a click, and calls OnClick through
 * CallHandler after QLabel's own handling.
 */
#include "platform/ui/TLabel.h"

#include <QMouseEvent>

#include "platform/ui/Application.h"

void TLabel::mousePressEvent(QMouseEvent *event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event) {
    // A release after dragging out of the label is not a click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && OnClick) CallHandler(OnClick);
}
