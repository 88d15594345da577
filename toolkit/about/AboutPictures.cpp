/*
 * Paints a 100 x 100 transparent face for one of nine pointer directions, column and row each from
 * -1 to 1. The head shifts 3 and 2 pixels per step and the features a further 6 and 5, so the face
 * turns toward the pointer. Off the face, drawOpenEye pushes the pupils the same way and a small
 * closed arc forms the mouth; at (0, 0) drawHappyEye, cheeks and a filled smile are drawn instead.
 */
#include "toolkit/about/AboutPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kSkin(0xf4, 0xc5, 0x42);
const QColor kInk(0x5a, 0x3a, 0x1a);
const QColor kCheek(0xf0, 0x8c, 0x6c);

void drawOpenEye(QPainter &p, QPointF centre, int column, int row) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 9, 11);
    // The pupil sits against the side of the eye that faces the pointer.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // A pupil offset of 4.5 plus its 4.5 radius reaches exactly the white's 9-pixel half width;
    // vertically 6 + 4.5 = 10.5 stays inside the 11-pixel half height.
    p.drawEllipse(centre + QPointF(column * 4.5, row * 6.0), 4.5, 4.5);
    p.setBrush(Qt::white);
    p.drawEllipse(centre + QPointF(column * 4.5 - 1.5, row * 6.0 - 1.5), 1.2, 1.2);
}

void drawHappyEye(QPainter &p, QPointF centre) {
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles count in sixteenths of a degree; 20° to 160° is the upper arc, an upturned closed
    // eye.
    p.drawArc(QRectF(centre.x() - 8, centre.y() - 4, 16, 12), 20 * 16, 140 * 16);
}
}  // namespace

QImage DrawAboutPicture(int column, int row) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The whole head leans a little toward the pointer, the features more.
    const QPointF head(50 + column * 3.0, 52 + row * 2.0);
    const QPointF face = head + QPointF(column * 6.0, row * 5.0);
    const bool onFace = column == 0 && row == 0;

    p.setPen(QPen(kInk, 2));
    p.setBrush(kSkin);
    p.drawEllipse(head, 40, 42);

    const QPointF leftEye = face + QPointF(-15, -10), rightEye = face + QPointF(15, -10);
    // Brows rise when looking up and sink when looking down.
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Row -1 gives -19 (brows raised), row 0 gives -14, row 1 gives -12; the +1 and -1 at the ends
    // tilt each brow slightly.
    const double brow = -14 - (row < 0 ? 5 : row > 0 ? -2 : 0);
    for (const QPointF &eye : {leftEye, rightEye})
        p.drawLine(eye + QPointF(-8, brow + 1), eye + QPointF(8, brow - 1));

    if (onFace) {
        drawHappyEye(p, leftEye);
        drawHappyEye(p, rightEye);
        p.setPen(Qt::NoPen);
        p.setBrush(kCheek);
        p.drawEllipse(face + QPointF(-25, 8), 6, 4);
        p.drawEllipse(face + QPointF(25, 8), 6, 4);
        // A wide open smile.
        QPainterPath smile;
        smile.moveTo(face + QPointF(-16, 10));
        smile.cubicTo(face + QPointF(-12, 30), face + QPointF(12, 30), face + QPointF(16, 10));
        // Closing adds the straight top edge, so the curve fills as an open mouth.
        smile.closeSubpath();
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(0xa0, 0x30, 0x30));
        p.drawPath(smile);
    } else {
        drawOpenEye(p, leftEye, column, row);
        drawOpenEye(p, rightEye, column, row);
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QPointF mouth = face + QPointF(column * 2.0, 16 + row * 1.0);
        // 200° to 340° lies below the centre, so the arc curves as a small smile.
        p.drawArc(QRectF(mouth.x() - 11, mouth.y() - 6, 22, 12), 200 * 16, 140 * 16);
    }
    // The painter is ended before the image is returned, so all drawing is finished on it.
    p.end();
    return image;
}
