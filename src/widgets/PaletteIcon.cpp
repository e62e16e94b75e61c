#include "widgets/PaletteIcon.h"
#include "widgets/Contrast.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace vantry {
namespace {

class PaletteIconEngine final : public QIconEngine {
public:
    PaletteIconEngine(int designSize, PictureDrawing draw) : designSize_(designSize), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const int side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / double(designSize_), side / double(designSize_));
        draw_(*painter, pictureColours(QApplication::palette(), mode));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap result = pixmap(size * scale, mode, state);
        result.setDevicePixelRatio(scale);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new PaletteIconEngine(designSize_, draw_); }

private:
    int designSize_;
    PictureDrawing draw_;
};

} // namespace

PictureColours pictureColours(const QPalette& palette, QIcon::Mode mode)
{
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    PictureColours colours;
    colours.ink = palette.color(group, QPalette::ButtonText);
    colours.paper = palette.color(group, QPalette::Base);
    colours.accent = readableOn(palette.color(group, QPalette::Highlight), colours.paper, colours.ink, 3.0);
    return colours;
}

QIcon paletteIcon(int designSize, PictureDrawing draw)
{
    return QIcon(new PaletteIconEngine(designSize, std::move(draw)));
}

} // namespace vantry
