#include "widgets/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolTip>

namespace vantry {
namespace {

// Shows the button's hint with its keys; the tool tip itself is left alone, so
// texts set later (the viewer's Next hint) keep their keys too.
class ShortcutHint final : public QObject {
public:
    ShortcutHint(QAbstractButton* button, QList<QKeySequence> keys) : QObject(button), keys_(std::move(keys))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->toolTip().isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hintWithShortcuts(button->toolTip(), keys_),
                           button);
        return true;
    }

private:
    QList<QKeySequence> keys_;
};

// A text field takes keys such as Ctrl+Home for itself; the window's own
// shortcuts come first, so they work from whichever control has the focus.
class WindowKeysFirst final : public QObject {
public:
    explicit WindowKeysFirst(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("WindowKeysFirst"));
        qApp->installEventFilter(this);
    }
    void add(const QKeySequence& key) { keys_.append(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != window_)
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Left unaccepted, the key goes on to the window's shortcut.
        return keys_.contains(pressed);
    }

private:
    QWidget* window_;
    QList<QKeySequence> keys_;
};

WindowKeysFirst* windowKeysFirst(QWidget* window)
{
    if (auto* existing = window->findChild<WindowKeysFirst*>(QStringLiteral("WindowKeysFirst"), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowKeysFirst(window);
}

} // namespace

QString hintWithShortcuts(const QString& hint, const QList<QKeySequence>& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::NativeText));
    if (texts.isEmpty())
        return hint;
    return hint + QStringLiteral(" (") + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void addButtonShortcuts(QAbstractButton* button, const QList<QKeySequence>& keys)
{
    for (const QKeySequence& key : keys) {
        // Copy stays with a text field that has a selection to copy.
        if (key != QKeySequence(QKeySequence::Copy))
            windowKeysFirst(button->window())->add(key);
        auto* shortcut = new QShortcut(key, button->window());
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisibleTo(button->window()))
                button->click();
        });
    }
    new ShortcutHint(button, keys);
}

} // namespace vantry
