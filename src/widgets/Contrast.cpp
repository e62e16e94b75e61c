/*
 * Measures how well two colours can be told apart and picks a readable one. contrastRatio builds
 * on relativeLuminance, which weighs the linearised sRGB channels. readableOn and readableShadeOf
 * test candidates with it and differ in what they give up: the first switches to another colour,
 * the second shifts the preferred one step by step.
 */
#include "widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace vantry {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& preferred, const QColor& background, const QColor& fallback, double minimum)
{
    if (contrastRatio(preferred, background) >= minimum)
        return preferred;
    QColor best = fallback;
    // A fallback that reaches the minimum is kept; black and white are tried only below it, and
    // each must beat the best so far.
    for (const QColor& candidate : {QColor(Qt::black), QColor(Qt::white)})
        if (contrastRatio(best, background) < minimum && contrastRatio(candidate, background) > contrastRatio(best, background))
            best = candidate;
    return best;
}

QColor readableShadeOf(const QColor& preferred, const QColor& background, double minimum)
{
    const QColor from = preferred.toRgb();
    const bool darkPaper = contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background);
    const double target = darkPaper ? 1.0 : 0.0;
    constexpr int Steps = 32;
    // Step 0 is the colour itself and step 32 pure white or black, so the first hit is the
    // smallest of these shifts that reads.
    for (int step = 0; step <= Steps; ++step) {
        const double t = double(step) / Steps;
        const QColor shade = QColor::fromRgbF(float(from.redF() + (target - from.redF()) * t),
                                              float(from.greenF() + (target - from.greenF()) * t),
                                              float(from.blueF() + (target - from.blueF()) * t));
        if (contrastRatio(shade, background) >= minimum)
            return shade;
    }
    // Reached only if even pure white or black misses the minimum; at 4.5 that cannot happen, as
    // the better of the two gives at least about 4.58 on any background.
    return darkPaper ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace vantry
