/*
 * Marks the focused control with a frame, drawn by a see-through child widget laid over it. The
 * ring watches its control through an event filter, and follow() decides whether to show it and
 * where. showFocusVisibly creates one ring per control, which the control owns as its parent.
 * paintEvent asks focusFrameColour anew, so a changed palette takes effect at the next painting.
 */
#include "widgets/FocusRing.h"
#include "widgets/Contrast.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

namespace vantry {

QColor focusFrameColour(const QPalette& palette)
{
    constexpr double Minimum = 3.0; // a frame is a graphical object: 3:1 reads
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor paper = palette.color(QPalette::Active, QPalette::Base);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // The lower ratio decides, since the frame has to stand out from both: 5 against the paper but
    // 2.5 against the window gives the text colour.
    if (std::min(contrastRatio(accent, paper), contrastRatio(accent, window)) >= Minimum)
        return accent;
    return palette.color(QPalette::Active, QPalette::WindowText);
}

namespace {

constexpr int Width = 2;

// Drawn over the control, through which the mouse reaches it.
class FocusRing final : public QWidget {
public:
    explicit FocusRing(QWidget* control) : QWidget(control), control_(control)
    {
        setObjectName(QStringLiteral("vantryFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control->installEventFilter(this);
        // Switching tabs need not bring any of the events handled below, so the signal moves the
        // frame.
        if (auto* tabs = qobject_cast<QTabBar*>(control))
            connect(tabs, &QTabBar::currentChanged, this, [this] { follow(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show: follow(); break;
        case QEvent::ChildAdded:
            // Above what the control adds later (a view's new editor or header).
            if (isVisible())
                raise();
            break;
        default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(focusFrameColour(control_->palette()), Width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so insetting by half its width keeps it inside: in a ring
        // 100 wide the left stroke covers 0 to 2, the right one 98 to 100.
        painter.drawRect(QRectF(rect()).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0));
    }

private:
    void follow()
    {
        if (!control_->hasFocus()) {
            hide();
            return;
        }
        QRect area = control_->rect();
        // A strip without tabs has index -1 and gets the frame around its whole area; the
        // intersection cuts a tab that is partly scrolled out of view.
        if (auto* tabs = qobject_cast<QTabBar*>(control_.data()); tabs && tabs->currentIndex() >= 0)
            area = tabs->tabRect(tabs->currentIndex()).intersected(control_->rect());
        setGeometry(area);
        show();
        raise();
        update();
    }

    QPointer<QWidget> control_;
};

} // namespace

void showFocusVisibly(QWidget* control)
{
    static const char* const Marker = "vantryFocusShown";
    // The mark is a property on the control itself, so a second call returns before another ring
    // is stacked on the first.
    if (control->property(Marker).toBool())
        return;
    control->setProperty(Marker, true);
    new FocusRing(control);
}

} // namespace vantry
