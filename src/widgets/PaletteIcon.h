#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QPainter;

namespace vantry {

// The colours a drawn picture takes from the application's palette when it is
// painted, so it follows a light or a dark theme and greys out when disabled.
struct PictureColours {
    QColor ink;    // outlines and glyphs: the button text colour
    QColor paper;  // fills that stand for paper or a screen: the base colour
    QColor accent; // small coloured details, kept readable on the paper
};

// Draws into a square of `designSize` units; the engine scales it to any size.
using PictureDrawing = std::function<void(QPainter&, const PictureColours&)>;

QIcon paletteIcon(int designSize, PictureDrawing draw);
PictureColours pictureColours(const QPalette& palette, QIcon::Mode mode);

} // namespace vantry
