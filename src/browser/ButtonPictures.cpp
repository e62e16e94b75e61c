/*
 * Draws each button's picture with QPainter into two pixmaps, 16 and 32 pixels wide, and returns
 * both in one icon, from which Qt takes the size that suits. The shapes are given once, on a grid
 * of 16 by 16 units, and the painter's scale fits them to the pixmap.
 */
#include "browser/ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantry {
namespace {

// The box x, y, w, h is filled to its edges; the tip lies halfway down the left or the right side.
QPolygonF triangle(bool left, qreal x, qreal y, qreal w, qreal h)
{
    if (left)
        return QPolygonF({QPointF(x + w, y), QPointF(x, y + h / 2), QPointF(x + w, y + h)});
    return QPolygonF({QPointF(x, y), QPointF(x + w, y + h / 2), QPointF(x, y + h)});
}

} // namespace

QIcon buttonPicture(ButtonPicture picture)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At 32 pixels the factor is 2, so a bar 10 units high takes 20 pixels.
        p.scale(size / 16.0, size / 16.0);
        const QColor ink(0x20, 0x20, 0x20);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        switch (picture) {
        case ButtonPicture::First:
            p.drawRect(QRectF(3, 3, 2, 10));
            p.drawPolygon(triangle(true, 5.5, 3, 7, 10));
            break;
        case ButtonPicture::Prior: p.drawPolygon(triangle(true, 4, 3, 8, 10)); break;
        case ButtonPicture::Next: p.drawPolygon(triangle(false, 4, 3, 8, 10)); break;
        case ButtonPicture::Last:
            // First mirrored about the middle, 8: its bar from 3 to 5 lies here from 11 to 13.
            p.drawPolygon(triangle(false, 3.5, 3, 7, 10));
            p.drawRect(QRectF(11, 3, 2, 10));
            break;
        case ButtonPicture::Help: {
            p.setBrush(QColor(0x1d, 0x5f, 0xa8));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(Qt::white);
            QFont font(QStringLiteral("Sans Serif"));
            font.setBold(true);
            // Counted in grid units as well, since the scale applies to text too.
            font.setPixelSize(11);
            p.setFont(font);
            p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case ButtonPicture::Exit: {
            p.setBrush(QColor(0x8a, 0x5a, 0x2b));
            p.drawRect(QRectF(3, 1.5, 8, 13));
            p.setBrush(QColor(0xf2, 0xe6, 0xc8));
            p.drawPolygon(QPolygonF({QPointF(4.5, 3), QPointF(9.5, 2), QPointF(9.5, 14), QPointF(4.5, 13)}));
            p.setBrush(ink);
            p.drawEllipse(QRectF(7.5, 7.5, 1.5, 1.5));
            p.setBrush(QColor(0xb0, 0x20, 0x20));
            p.drawPolygon(QPolygonF({QPointF(11, 6), QPointF(15, 8), QPointF(11, 10)}));
            break;
        }
        }
        // Painting must have ended before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vantry
