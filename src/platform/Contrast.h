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

} // namespace vantry
