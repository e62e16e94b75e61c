#pragma once
#include <QSize>

class QWidget;

namespace vantry {

// Centres the window on its screen.
void centreOnScreen(QWidget* window);
// Gives the window the outer size (frame included), at most its screen's, and centres it.
void setOuterSizeAndCentre(QWidget* window, QSize outer);

} // namespace vantry
