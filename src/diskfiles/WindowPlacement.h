#pragma once
#include <QSize>

class QWidget;

namespace vantry {

// Centres the window on its screen.
void centreOnScreen(QWidget* window);
// Gives a shown window the outer size (frame included) and centres it.
void setOuterSizeAndCentre(QWidget* window, QSize outer);

} // namespace vantry
