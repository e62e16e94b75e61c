#pragma once
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace vantry {

// Centres the window on its screen; one larger than the screen keeps its top-left corner on it.
void centreOnScreen(QWidget* window);
// Gives the window the outer size (frame included), at most its screen's, and centres it.
void setOuterSizeAndCentre(QWidget* window, QSize outer);

// Where a window of outer size `wanted` goes beside `anchor` (the frame of the
// window it belongs to) on `available`: in the room right of, left of, below or
// above the anchor that holds the most of it, shrunk to that room down to
// `least`; where no room holds that much, clear of `keep` (the parts of the
// anchor a person must still see, such as its tool bar and status line) if it
// can be, else over as little of them as can be. Never larger than `available`.
QRect placeBeside(const QRect& anchor, const QList<QRect>& keep, QSize wanted, QSize least, const QRect& available);

// Gives a window that is not yet shown its place beside `anchor` and its size
// fitted to the screen, as placeBeside does; `keep` in global coordinates.
// A resizable window may shrink to half its size, never below its minimum.
void placeBesideWindow(QWidget* window, const QWidget* anchor, const QList<QRect>& keep = {});

} // namespace vantry
