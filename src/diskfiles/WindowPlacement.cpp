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
    // Capped to the screen now, so that a hidden window is shown at the size it keeps.
    if (const QScreen* screen = window->screen())
        outer = outer.boundedTo(screen->availableGeometry().size());
    window->resize(outer.shrunkBy(margins).expandedTo(window->minimumSize()));
    centreOnScreen(window);
    fitInsideScreen(window);
}

} // namespace vantry
