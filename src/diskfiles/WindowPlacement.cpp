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
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // A window larger than the screen keeps its title bar on it.
    window->move(fittedInside(frame, screen->availableGeometry()).topLeft());
}

void setOuterSizeAndCentre(QWidget* window, QSize outer)
{
    // The frame is known only once the window manager has decorated the window.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->resize(outer - frame);
    centreOnScreen(window);
}

} // namespace vantry
