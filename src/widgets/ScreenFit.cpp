#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vantry {
namespace {

// The window manager's frame as the window reports it (rounded outward when
// scaled, so a window fitted with it fits on the device too); none until the
// window has been framed.
QMargins frameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    const bool known = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    return known ? frame : QMargins();
}

} // namespace

// Until the window manager has framed a window, the largest frame among the
// program's other windows is the guess of the one it will get (a resizable
// window's frame may have grips that a fixed-size one lacks).
QMargins expectedFrame(const QWidget* window)
{
    if (const QMargins own = frameOf(window); !own.isNull())
        return own;
    QMargins largest;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible())
            continue;
        const QMargins theirs = frameOf(other);
        largest = QMargins(std::max(largest.left(), theirs.left()), std::max(largest.top(), theirs.top()),
                           std::max(largest.right(), theirs.right()), std::max(largest.bottom(), theirs.bottom()));
    }
    return largest;
}

void fitInsideScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    const QMargins margins = expectedFrame(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    const QRect fitted = fittedInside(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    const QRect client = fitted.marginsRemoved(margins);
    window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(window->minimumSize())));
}

namespace {

// Fits the window where the program put it, never where the window manager
// was heard to have it: while it frames a window, the manager reparents it
// into a frame that is still at the screen's corner, and the position read
// then is stale by the time a fit runs. A move sent from it would override
// the manager's placement for good.
class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // Still unmapped: fitted now, the window manager maps it at the
            // size it keeps. A resize soon after the map can cross the
            // manager's own first configure and be undone by it.
            framed_ = false;
            fitInsideScreen(window);
            placed_ = window->geometry();
            fitLater(window);
            break;
        case QEvent::Resize:
            if (!event->spontaneous()) {
                placed_ = window->geometry();
                fitLater(window);
            }
            break;
        case QEvent::Move:
        case QEvent::Paint:
            if (event->type() == QEvent::Move && !event->spontaneous())
                placed_ = window->geometry();
            // The window manager's frame arrives after the window is shown,
            // with a move when it shifts the window, else before its first paint.
            if (!framed_ && !frameOf(window).isNull()) {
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
        QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(window)] {
            if (w)
                fitPlaced(w);
        });
    }

    // The placement the program asked for, with the frame as now known.
    void fitPlaced(QWidget* window)
    {
        const QScreen* screen = window->screen();
        if (!screen || !window->isVisible() || window->isMaximized() || window->isFullScreen())
            return;
        const QMargins margins = expectedFrame(window);
        const QRect frame = placed_.marginsAdded(margins);
        const QRect fitted = fittedInside(frame, screen->availableGeometry());
        if (fitted == frame)
            return;
        const QRect client = fitted.marginsRemoved(margins);
        window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(window->minimumSize())));
    }

    bool framed_ = false;
    QRect placed_;
};

} // namespace

QRect fittedInside(const QRect& frame, const QRect& available)
{
    QRect fitted = frame;
    fitted.setWidth(std::min(frame.width(), available.width()));
    fitted.setHeight(std::min(frame.height(), available.height()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

void keepInsideScreen(QWidget* window)
{
    static const char* const Marker = "vantryKeptInsideScreen";
    if (window->property(Marker).toBool())
        return;
    window->setProperty(Marker, true);
    new ScreenKeeper(window);
}

} // namespace vantry
