#pragma once
#include <QColor>
#include <QPalette>

class QWidget;

namespace vantry {

// The colour a focus frame is drawn in: the palette's accent colour where it
// stands out (3:1) from both the control's paper and the window around it,
// else the window's text colour.
QColor focusFrameColour(const QPalette& palette);

// Frames the control in that colour, two pixels wide inside its edge, while it
// has the focus: for controls whose style shows the focus faintly or not at all
// (multi-line texts, grids, trees, lists). A tab strip gets the frame around
// its current tab. Harmless to call more than once.
void showFocusVisibly(QWidget* control);

} // namespace vantry
