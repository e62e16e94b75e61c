#include "diskfiles/WindowPlacement.h"
#include "platform/ScreenFit.h"

#include <QScreen>
#include <QWidget>

namespace vantry {

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QMargins margins = expectedFrame(window);
    QRect frame = window->geometry().marginsAdded(margins);
    frame.moveCenter(screen->availableGeometry().center());
    // A window larger than the screen keeps its title bar on it.
    const QPoint corner = fittedInside(frame, screen->availableGeometry()).topLeft();
    window->setGeometry(QRect(corner + QPoint(margins.left(), margins.top()), window->size()));
}

void setOuterSizeAndCentre(QWidget* window, QSize outer)
{
    const QMargins margins = expectedFrame(window);
    window->resize(outer.shrunkBy(margins));
    centreOnScreen(window);
    fitInsideScreen(window);
}

} // namespace vantry
