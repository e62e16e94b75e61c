#pragma once
#include <QColor>
#include <QPalette>

namespace vantry {

// The colours of Find's rows drawn on `palette`: the marked words' text and
// background, and the place line's text, each readable on what it is drawn on
// (a dark theme, a theme whose highlight is near its text) by the contrast
// the accessibility guidelines ask of text.
struct FindRowColours {
    QColor markText;
    QColor markBack;
    QColor place;
};
FindRowColours findRowColours(const QPalette& palette, bool selected);

// The link colour of "Did you mean" on the window's paper.
QColor findLinkColour(const QPalette& palette);

} // namespace vantry
