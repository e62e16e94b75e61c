/*
 * Draws each button picture with painter calls on a grid of 16 by 16 units. buttonPicture hands
 * paletteIcon a callback that captures only the enum value, and drawPicture runs through it with
 * the painter and colours it receives. Ink serves for outlines and solid shapes, paper for filled
 * surfaces and accent for details, so no colour is fixed here.
 */
#include "widgets/ButtonPictures.h"
#include "widgets/PaletteIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vantry {
namespace {

// The tip lies halfway down the box: triangle(true, 4, 3, 8, 10) has its tip at (4, 8) and its
// upright side at x = 12, from y = 3 to 13.
QPolygonF triangle(bool left, qreal x, qreal y, qreal w, qreal h)
{
    if (left)
        return QPolygonF({QPointF(x + w, y), QPointF(x, y + h / 2), QPointF(x + w, y + h)});
    return QPolygonF({QPointF(x, y), QPointF(x + w, y + h / 2), QPointF(x, y + h)});
}

// In the button text colour, so the arrows read on a light and on a dark button.
void drawPicture(ButtonPicture picture, QPainter& p, const PictureColours& c)
{
    // These settings serve the four arrows, filled shapes without an outline; the other cases set
    // their own.
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    switch (picture) {
    case ButtonPicture::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        p.drawPolygon(triangle(true, 5.5, 3, 7, 10));
        break;
    case ButtonPicture::Prior: p.drawPolygon(triangle(true, 4, 3, 8, 10)); break;
    case ButtonPicture::Next: p.drawPolygon(triangle(false, 4, 3, 8, 10)); break;
    // Mirrors First about x = 8: the bar at 3 to 5 becomes 11 to 13, the triangle at 5.5 to 12.5
    // becomes 3.5 to 10.5.
    case ButtonPicture::Last:
        p.drawPolygon(triangle(false, 3.5, 3, 7, 10));
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case ButtonPicture::Help: {
        p.setPen(QPen(c.ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont font(QStringLiteral("Sans Serif"));
        font.setBold(true);
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ButtonPicture::Exit: {
        // An open door with an arrow leading out of it.
        p.setPen(QPen(c.ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 1.5, 8, 13));
        p.setBrush(c.paper);
        p.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(7, 3), QPointF(7, 15), QPointF(2.5, 14.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawPolygon(QPolygonF({QPointF(10, 5.5), QPointF(15, 8), QPointF(10, 10.5)}));
        break;
    }
    case ButtonPicture::Check:
        p.setPen(QPen(c.ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
        break;
    case ButtonPicture::Statement:
        // A sheet with lines of text.
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.paper);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(c.accent, 1.2));
        // Lines fall at y = 4.5, 7, 9.5 and 12; only the last is beyond 10 and ends at 8.5, like
        // the short last line of a paragraph.
        for (qreal y = 4.5; y < 13; y += 2.5)
            p.drawLine(QPointF(4.5, y), QPointF(y > 10 ? 8.5 : 11.5, y));
        break;
    }
}

} // namespace

QIcon buttonPicture(ButtonPicture picture)
{
    return paletteIcon(16, [picture](QPainter& p, const PictureColours& c) { drawPicture(picture, p, c); });
}

} // namespace vantry
