/*
 * Paints the exchange's latest picture and tells the exchange what pixel size to render. The
 * constructor registers the widget as the exchange's target; each resize, show and hide recomputes
 * the wanted size; the destructor unregisters the widget and asks for no pictures. Mouse and wheel
 * events are copied with their positions mapped into the drain's coordinates and sent to the
 * drain, or ignored when there is none so that they reach the parent.
 */
#include "platform/media/VideoWindowWidget.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/media/FrameExchange.h"

namespace media {

VideoWindowWidget::VideoWindowWidget(std::shared_ptr<FrameExchange> exchange) : exchange_(std::move(exchange)) {
    // Every paint fills the whole area, black or with the picture, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    exchange_->SetTarget(this);
}

VideoWindowWidget::~VideoWindowWidget() {
    exchange_->SetTarget(nullptr);
    exchange_->SetWantedSize(FrameExchange::kUnseen);
}

void VideoWindowWidget::SetDrain(QWidget *drain) {
    drain_ = drain;
    // Moves without a pressed button reach this widget only while mouse tracking is on, which
    // matters only when there is a drain to forward them to.
    setMouseTracking(drain != nullptr);
}

void VideoWindowWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QImage picture = exchange_->Latest();
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else if (picture.size() == PixelSize()) {
        QImage sharp = picture;
        sharp.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(0, 0, sharp);
    } else {
        // Until the render thread has caught up with a new size.
        painter.drawImage(rect(), picture);
    }
}

void VideoWindowWidget::UpdateWantedSize() {
    // Pictures nobody can see are not drawn.
    const bool shown = parentWidget() && isVisibleTo(window()) && !isHidden();
    exchange_->SetWantedSize(shown ? PixelSize() : FrameExchange::kUnseen);
}

QSize VideoWindowWidget::PixelSize() const {
    // Drawn at the screen's own resolution on screens that scale the desktop.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void VideoWindowWidget::resizeEvent(QResizeEvent *) { UpdateWantedSize(); }
void VideoWindowWidget::showEvent(QShowEvent *) { UpdateWantedSize(); }
void VideoWindowWidget::hideEvent(QHideEvent *) { UpdateWantedSize(); }

QPointF VideoWindowWidget::ToDrain(QPointF local) const {
    // A drain that contains this widget is reached through the parent chain; any other drain
    // through global coordinates.
    if (drain_->isAncestorOf(this)) return mapTo(drain_.data(), local);
    return drain_->mapFromGlobal(mapToGlobal(local));
}

void VideoWindowWidget::Forward(QMouseEvent *event) {
    if (!drain_) {
        event->ignore();  // the owner handles it as if the video were not there
        return;
    }
    // Only the local position changes; global position, buttons, modifiers and device are kept,
    // and sendEvent delivers the copy before returning.
    QMouseEvent copy(event->type(), ToDrain(event->position()), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(drain_.data(), &copy);
}

void VideoWindowWidget::mousePressEvent(QMouseEvent *event) { Forward(event); }
void VideoWindowWidget::mouseReleaseEvent(QMouseEvent *event) { Forward(event); }
void VideoWindowWidget::mouseDoubleClickEvent(QMouseEvent *event) { Forward(event); }
void VideoWindowWidget::mouseMoveEvent(QMouseEvent *event) { Forward(event); }

void VideoWindowWidget::wheelEvent(QWheelEvent *event) {
    if (!drain_) {
        event->ignore();
        return;
    }
    QWheelEvent copy(ToDrain(event->position()), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                     event->pointingDevice());
    QCoreApplication::sendEvent(drain_.data(), &copy);
}

}  // namespace media
