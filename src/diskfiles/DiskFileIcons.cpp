#include "diskfiles/DiskFileIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace vantry::diskfileicons {
namespace {

constexpr int Size = 20;

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(pixmap);
}

void page(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(70, 110, 190), 1));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

} // namespace

QIcon font()
{
    return drawn([](QPainter& p) {
        QFont f(QStringLiteral("Serif"), 1);
        f.setStyleHint(QFont::Serif);
        f.setBold(true);
        f.setPixelSize(17);
        p.setFont(f);
        p.setPen(QColor(20, 20, 120));
        p.drawText(QRect(0, 0, 13, Size), Qt::AlignCenter, QStringLiteral("A"));
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QColor(160, 30, 30));
        p.drawText(QRect(10, 6, 10, 14), Qt::AlignCenter, QStringLiteral("a"));
    });
}

QIcon print()
{
    return drawn([](QPainter& p) {
        page(p, QRectF(5.5, 1.5, 9, 8));
        p.setPen(QPen(QColor(50, 50, 50), 1));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(1.5, 8.5, 17, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 13.5, 9, 5));
        p.setBrush(QColor(40, 180, 40));
        p.drawEllipse(QPointF(15.5, 11), 1, 1);
    });
}

QIcon copy()
{
    return drawn([](QPainter& p) {
        page(p, QRectF(1.5, 1.5, 10, 12));
        page(p, QRectF(7.5, 6.5, 10, 12));
    });
}

QIcon next()
{
    return drawn([](QPainter& p) {
        QPainterPath arrow;
        arrow.moveTo(2, 7);
        arrow.lineTo(10, 7);
        arrow.lineTo(10, 3);
        arrow.lineTo(18, 10);
        arrow.lineTo(10, 17);
        arrow.lineTo(10, 13);
        arrow.lineTo(2, 13);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(20, 80, 20), 1));
        p.setBrush(QColor(60, 170, 60));
        p.drawPath(arrow);
    });
}

QIcon view()
{
    return drawn([](QPainter& p) {
        page(p, QRectF(1.5, 1.5, 11, 15));
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(QColor(200, 230, 255, 200));
        p.drawEllipse(QPointF(11, 11), 4.5, 4.5);
        p.drawLine(QPointF(14.5, 14.5), QPointF(18.5, 18.5));
    });
}

} // namespace vantry::diskfileicons
