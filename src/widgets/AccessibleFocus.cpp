/*
 * Replaces Qt's accessible objects for tab strips and scroll-area viewports, and manages the
 * current item of chosen item views, so that reported focus follows the keyboard. Qt calls the
 * installed factory with an object and a class name, and gets a wrapper back or null to go on
 * looking. A tab strip's wrapper creates its tab children on demand, registers them with Qt and
 * keeps their ids until it is destroyed. Item views are handled apart from the factory, by an
 * event filter that clears the current index on focus loss and restores it on focus gain.
 */
#include "widgets/AccessibleFocus.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTabBar>

namespace vantry {
namespace {

// Holds a position, not a particular tab: it describes whichever tab stands at that index now. If
// a strip of five tabs shrinks to three, the object for index 4 turns invalid, and becomes valid
// again if the strip grows back. The QPointer turns null when the bar is destroyed, so every use
// of the bar has to be guarded.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTab(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // The cast to the action base matters: with two base classes the pointers can differ, and the
    // caller reads the void pointer as exactly that interface.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString named = bar_->accessibleTabName(index_);
            // A name set for accessibility wins; otherwise the label is used without its mnemonic
            // marker, so "&Results" is read as "Results".
            return named.isEmpty() ? QString(bar_->tabText(index_)).remove(QLatin1Char('&')) : named;
        }
        case QAccessible::Description: return bar_->tabToolTip(index_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = bar_->tabRect(index_);
        // Tab rectangles are relative to the bar, while accessibility clients expect screen
        // coordinates.
        return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            // Returns before any other flag is set, because the lines below dereference the bar.
            s.invalid = true;
            return s;
        }
        const bool current = index_ == bar_->currentIndex();
        s.selectable = true;
        s.selected = current;
        s.focusable = bar_->focusPolicy() != Qt::NoFocus;
        // Current is not focused: only while the strip has the keys.
        s.focused = current && bar_->hasFocus();
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // The validity check covers a client that kept this object after its tab or bar had gone.
        if (action == pressAction() && isValid())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// Owns the tab objects through their registered ids. They have no QObject whose destruction would
// release them, so the destructor has to delete them.
class AccessibleTabBar final : public QAccessibleWidget {
public:
    explicit AccessibleTabBar(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~AccessibleTabBar() override
    {
        for (const QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        // Also covers a current index of -1, which focusChild passes on unchecked when the strip
        // has no tabs.
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // An absent index gives 0, which is no registered id, so each tab object is created once
        // and the same one is returned on later calls.
        if (const QAccessible::Id id = tabs_.value(index))
            return QAccessible::accessibleInterface(id);
        auto* tab = new AccessibleTab(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // A strip without a name of its own takes its current tab's. The index is checked first
        // because the result of child is dereferenced at once.
        if (t == QAccessible::Name && text.isEmpty() && bar()->currentIndex() >= 0)
            text = child(bar()->currentIndex())->text(t);
        return text;
    }

private:
    // Tab index to registered id; mutable because child, a const call, fills it on demand.
    mutable QHash<int, QAccessible::Id> tabs_;
};

// A scroll area's inner area passes the focus to the area (its focus proxy),
// which Qt's hasFocus() counts as its own.
class AccessibleViewport final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Compares with the one widget that really has the focus, so the viewport doesn't claim
        // its area's.
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

// Qt offers the object under its own class name and then under each base class, so a subclass of
// QTabBar arrives here as "QTabBar" too. Null leaves the object to other factories.
QAccessibleInterface* focusFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QTabBar"))
        if (auto* bar = qobject_cast<QTabBar*>(object))
            return new AccessibleTabBar(bar);
    // The object name is the one Qt gives the viewport of a scroll area; other plain widgets keep
    // their usual interface.
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("qt_scrollarea_viewport"))
        return new AccessibleViewport(static_cast<QWidget*>(object), QAccessible::Client);
    return nullptr;
}

class CurrentWhileFocused final : public QObject {
public:
    explicit CurrentWhileFocused(QAbstractItemView* view) : QObject(view), view_(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        QItemSelectionModel* selection = view_->selectionModel();
        if (!selection)
            return false;
        // A popup taking the focus, such as a context menu, leaves the current item alone, so the
        // menu can still act on it. The index is saved before it is cleared, and clearing leaves
        // the selected rows as they are.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            kept_ = selection->currentIndex();
            selection->clearCurrentIndex();
        } else if (event->type() == QEvent::FocusIn && !selection->currentIndex().isValid()) {
            // With nothing kept, or when the kept row has been removed, the first item under the
            // view's root is taken instead; an empty view gives an invalid index and stays without
            // one.
            const QModelIndex again = kept_.isValid() ? QModelIndex(kept_) : view_->model()->index(0, 0, view_->rootIndex());
            // NoUpdate moves only the current item, so returning to the view doesn't alter the
            // selection.
            if (again.isValid())
                selection->setCurrentIndex(again, QItemSelectionModel::NoUpdate);
        }
        // The event is only observed; the view still has to handle it.
        return false;
    }

private:
    QAbstractItemView* view_;
    // Persistent, so it follows its row when others are inserted or removed while the focus is
    // away.
    QPersistentModelIndex kept_;
};

} // namespace

void installAccessibleFocus() { QAccessible::installFactory(focusFactory); }

void keepCurrentItemWhileFocused(QAbstractItemView* view)
{
    // The property marks the view as handled; a second filter would run the same save and restore
    // twice.
    static const char* const Marker = "vantryCurrentWhileFocused";
    if (view->property(Marker).toBool())
        return;
    view->setProperty(Marker, true);
    // The view becomes the filter's parent and deletes it.
    new CurrentWhileFocused(view);
}

} // namespace vantry
