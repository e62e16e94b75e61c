/*
 * Delays work until a window is drawn, using a one-shot event filter that the window owns as its
 * child; if the window is destroyed first, the work never runs.
 */
#include "widgets/AfterFirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vantry {
namespace {

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work) : QObject(window), work_(std::move(work))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A top-level window is drawn while it handles its update request.
        if (!fired_ && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint)) {
            fired_ = true;
            watched->removeEventFilter(this);
            // The filter sees the event before the window handles it, so a zero timer puts the
            // work behind the drawing; with the watch as context, the timer dies with it.
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> work_;
    bool fired_ = false;
};

} // namespace

void afterFirstPaint(QWidget* window, std::function<void()> work) { new FirstPaintWatch(window, std::move(work)); }

} // namespace vantry
