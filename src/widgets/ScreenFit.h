#pragma once
#include <QMargins>
#include <QRect>

class QWidget;

namespace vantry {

// The frame moved inside the available area, and shrunk to it where it is larger.
QRect fittedInside(const QRect& frame, const QRect& available);

// The window manager's frame around the window; before it has one, the
// largest frame of the program's other windows.
QMargins expectedFrame(const QWidget* window);

// Moves the window, frame included, inside its screen's available area, and
// shrinks a larger resizable one to it.
void fitInsideScreen(QWidget* window);

// Keeps a window inside its screen's available area each time it is shown or
// grows: moves it in, and shrinks a resizable one that is larger than the area
// (its scroll bars show the rest).
void keepInsideScreen(QWidget* window);

} // namespace vantry
