#include "zoom/PreviewFrame.h"

#include <QPainter>
#include <QRegion>

namespace lensfold {

TForm3::TForm3(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::red);
    setPalette(p);
    resize(100, 100);
}

// Only the outline belongs to the window; the inside is not part of it at all.
void TForm3::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(PenWidth, PenWidth, -PenWidth, -PenWidth);
    setMask(inner.isValid() ? QRegion(outer).subtracted(QRegion(inner)) : QRegion(outer));
}

void TForm3::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::red);
}

}  // namespace lensfold
