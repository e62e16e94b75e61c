#pragma once
#include <QColor>

namespace vantry {

// Relative luminance and contrast ratio as the web's accessibility guidelines
// define them: 1:1 for equal colours, 21:1 for black on white.
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
// `preferred` where it reads on `background` with at least `minimum`, else
// whichever of `fallback`, black and white reads best.
QColor readableOn(const QColor& preferred, const QColor& background, const QColor& fallback, double minimum = 4.5);
// `preferred` where it reads on `background` with at least `minimum`, else the
// nearest shade of it that does: mixed towards white on dark paper, towards
// black on light, so that a link or a heading keeps a colour of its own.
QColor readableShadeOf(const QColor& preferred, const QColor& background, double minimum = 4.5);

} // namespace vantry
