/*
 * Paints five small tool pictures, each in a lambda that paletteIcon receives and that is given
 * the painter and the colours to use. Shapes are placed by coordinates in a square of Size units,
 * and later shapes cover earlier ones, so the drawing order matters. The pictures with paper share
 * one helper, which leaves its own pen and brush set in the painter.
 */
#include "diskfiles/DiskFileIcons.h"
#include "widgets/PaletteIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vantry::diskfileicons {
namespace {

constexpr int Size = 20;

// Paper in the base colour with an outline in the text colour, so a page reads
// on a light and on a dark button; the lines in the accent colour.
void page(QPainter& p, const PictureColours& c, const QRectF& r)
{
    p.setPen(QPen(c.ink, 1));
    p.setBrush(c.paper);
    p.drawRect(r);
    p.setPen(QPen(c.accent, 1));
    // Starts 3 below the top edge and stops short of the bottom: a page from 1.5 to 9.5 gets lines
    // at 4.5 and 7, one from 1.5 to 13.5 gets four.
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

} // namespace

QIcon font()
{
    return paletteIcon(Size, [](QPainter& p, const PictureColours& c) {
        QFont f(QStringLiteral("Serif"), 1);
        f.setStyleHint(QFont::Serif);
        f.setBold(true);
        f.setPixelSize(17);
        p.setFont(f);
        p.setPen(c.ink);
        p.drawText(QRect(0, 0, 13, Size), Qt::AlignCenter, QStringLiteral("A"));
        f.setPixelSize(11);
        // The painter holds its own copy of the font, so the new size must be set again.
        p.setFont(f);
        p.setPen(c.accent);
        p.drawText(QRect(10, 6, 10, 14), Qt::AlignCenter, QStringLiteral("a"));
    });
}

QIcon print()
{
    return paletteIcon(Size, [](QPainter& p, const PictureColours& c) {
        page(p, c, QRectF(5.5, 1.5, 9, 8));
        p.setPen(QPen(c.ink, 1));
        // page() left the paper brush set; without this the body would paint over the lower end of
        // the sheet.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 8.5, 17, 7), 1.5, 1.5);
        p.setBrush(c.paper);
        p.drawRect(QRectF(5.5, 13.5, 9, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(15.5, 11), 1, 1);
    });
}

QIcon copy()
{
    return paletteIcon(Size, [](QPainter& p, const PictureColours& c) {
        page(p, c, QRectF(1.5, 1.5, 10, 12));
        page(p, c, QRectF(7.5, 6.5, 10, 12));
    });
}

QIcon next()
{
    return paletteIcon(Size, [](QPainter& p, const PictureColours& c) {
        QPainterPath arrow;
        arrow.moveTo(2, 7);
        arrow.lineTo(10, 7);
        arrow.lineTo(10, 3);
        arrow.lineTo(18, 10);
        arrow.lineTo(10, 17);
        arrow.lineTo(10, 13);
        arrow.lineTo(2, 13);
        arrow.closeSubpath();
        p.setPen(QPen(c.ink, 1));
        p.setBrush(c.accent);
        p.drawPath(arrow);
    });
}

QIcon view()
{
    return paletteIcon(Size, [](QPainter& p, const PictureColours& c) {
        page(p, c, QRectF(1.5, 1.5, 11, 15));
        p.setPen(QPen(c.ink, 2));
        QColor glass = c.accent;
        // Mostly transparent (60 of 255), so the page's lines show through the lens.
        glass.setAlpha(60);
        p.setBrush(glass);
        p.drawEllipse(QPointF(11, 11), 4.5, 4.5);
        p.drawLine(QPointF(14.5, 14.5), QPointF(18.5, 18.5));
    });
}

} // namespace vantry::diskfileicons
