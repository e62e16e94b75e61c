/*
 * Keeps a window, frame included, within the usable area of its screen. keepInsideScreen()
 * attaches an event filter that queues a fit when the window is shown, resized or first seen with
 * a frame. The fit compares the outer frame with what fittedInside() returns and changes the
 * window only where they differ.
 */
#include "platform/ScreenFit.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vantry {
namespace {

void fitNow(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect fitted = fittedInside(frame, available);
    // Stops the cycle: the resize and move below raise events that can queue another fit.
    if (fitted == frame)
        return;
    if (fitted.size() != frame.size()) {
        // resize() takes the size without the frame, so only the excess is subtracted: a frame
        // 1100 high on 1000 usable turns an inner height of 1070 into 970. The minimum size wins,
        // even if the window then stays too large.
        const QSize wanted = window->size() - (frame.size() - fitted.size());
        window->resize(wanted.expandedTo(window->minimumSize()));
    }
    window->move(fitted.topLeft());
}

class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // Each showing waits anew for the frame.
            framed_ = false;
            fitLater(window);
            break;
        case QEvent::Resize: fitLater(window); break;
        case QEvent::Move:
            // The window manager's frame arrives after the window is shown.
            if (!framed_ && window->frameGeometry() != window->geometry()) {
                framed_ = true;
                fitLater(window);
            }
            break;
        default: break;
        }
        return false;
    }

private:
    void fitLater(QWidget* window)
    {
        // Runs from the event loop, after the current event has been handled.
        QTimer::singleShot(0, this, [w = QPointer<QWidget>(window)] {
            if (w)
                fitNow(w);
        });
    }

    bool framed_ = false;
};

} // namespace

QRect fittedInside(const QRect& frame, const QRect& available)
{
    QRect fitted = frame;
    fitted.setWidth(std::min(frame.width(), available.width()));
    fitted.setHeight(std::min(frame.height(), available.height()));
    // The size is cut first, since std::clamp needs its upper bound not below the lower.
    // QRect::right() is left + width - 1, hence the + 1: 800 wide on 0 to 1919 may start at 1120
    // at most.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

void keepInsideScreen(QWidget* window)
{
    static const char* const Marker = "vantryKeptInsideScreen";
    // A second call for the same window does nothing, so it never gets two filters.
    if (window->property(Marker).toBool())
        return;
    window->setProperty(Marker, true);
    new ScreenKeeper(window);
}

} // namespace vantry
