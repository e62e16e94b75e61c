/*
 * Gives assistive technology usable names and values for widgets. Buttons copy their tooltip into
 * their accessible name through an event filter, captions are stripped to plain words, and a
 * factory supplies combo boxes with their own accessible interface.
 */
#include "platform/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>

namespace vantry {
namespace {

// A child of its button, so it is destroyed with it and needs no other owner.
class HintName final : public QObject {
public:
    explicit HintName(QAbstractButton* button) : QObject(button)
    {
        button->setAccessibleName(button->toolTip());
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange) {
            auto* button = static_cast<QAbstractButton*>(watched);
            button->setAccessibleName(button->toolTip());
        }
        // False lets the event travel on to the button and to other filters.
        return false;
    }
};

class AccessibleComboBox final : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        // No selection reads as an empty value. Otherwise the item's accessible text wins over its
        // display text when it has one.
        const int row = box()->currentIndex();
        if (row < 0)
            return QString();
        // The item as it is shown, where a list shows less than its item's text.
        const QString shown = box()->itemData(row, Qt::AccessibleTextRole).toString();
        return shown.isEmpty() ? box()->currentText() : shown;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.hasPopup = true;
        return s;
    }

    // The list view is the only child, at index 0, and indexOfChild must agree with child on that.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    // Both actions do the same: they open the list when it is closed and close it when it is open.
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt asks with the class names up the inheritance chain, so subclasses of QComboBox arrive here as
// well. Returning null leaves the object to other factories.
QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new AccessibleComboBox(box);
    return nullptr;
}

} // namespace

// The property marks a button already handled, so a second call does not install a second filter.
void nameFromHint(QAbstractButton* button)
{
    static const char* const Marker = "vantryNamedFromHint";
    if (button->property(Marker).toBool())
        return;
    button->setProperty(Marker, true);
    new HintName(button);
}

QString nameOfCaption(const QString& caption)
{
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Drops the ampersand and takes the next character as it is: "A && B" becomes "A & B". An
        // ampersand at the very end has nothing to mark and is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    // Trimming first lets a colon followed by blanks be found at the end. Only one colon is
    // removed.
    name = name.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

void installAccessibleComboBoxes() { QAccessible::installFactory(comboBoxFactory); }

} // namespace vantry
