/*
 * Draws the zoom frame as a red outline that lies over the video panel and lets the pointer
 * through. Place moves the frame, lifts it above its siblings and shows it. resizeEvent masks away
 * the inside so only a PenWidth-wide band remains, and paintEvent fills whatever the mask leaves.
 */
#include "zoom/PreviewFrame.h"

#include <QPainter>
#include <QRegion>

namespace lensfold {

TForm3::TForm3(QWidget *panel) : QWidget(panel) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(100, 100);
    hide();
}

void TForm3::Place(const QRect &frame) {
    setGeometry(frame);
    const QObjectList &siblings = parentWidget()->children();
    // Raising is needed only when another child lies above the frame; a fresh video window can be
    // added above it.
    if (siblings.isEmpty() || siblings.last() != this) raise();
    if (!isVisible()) show();
}

// Only the outline is painted: the picture under the inside is repainted without this widget.
void TForm3::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QRect outer = rect();
    // For a 10 x 10 frame, inner is (2,2) to (7,7), a 6 x 6 hole. At 4 pixels or less across,
    // inner is invalid and the whole rectangle stays.
    const QRect inner = outer.adjusted(PenWidth, PenWidth, -PenWidth, -PenWidth);
    setMask(inner.isValid() ? QRegion(outer).subtracted(QRegion(inner)) : QRegion(outer));
}

void TForm3::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::red);
}

}  // namespace lensfold
