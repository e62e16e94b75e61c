/*
 * Gives buttons and combo boxes the names and values that a screen reader reads. A button takes
 * its tooltip as its accessible name, and an event filter keeps the two equal. For combo boxes, an
 * installed factory returns an interface that exposes the shown value as read-only text, and at
 * the same time connects the box so that later changes are announced as text updates. The
 * interface and the announcements get the value from the same helper, so they agree. A separate
 * helper turns a label's caption into a plain name.
 */
#include "widgets/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>

namespace vantry {
namespace {

// Sets the name once at the start and again on each tooltip change. The button is its parent and
// so deletes it.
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
        // Qt sends this event after storing the new tooltip, so toolTip() already returns the new
        // text.
        if (event->type() == QEvent::ToolTipChange) {
            auto* button = static_cast<QAbstractButton*>(watched);
            button->setAccessibleName(button->toolTip());
        }
        return false;
    }
};

// The item as it is shown, where a list shows less than its item's text.
QString shownValue(const QComboBox* box)
{
    const int row = box->currentIndex();
    if (row < 0)
        return QString();
    const QString shown = box->itemData(row, Qt::AccessibleTextRole).toString();
    // An item without accessible text falls back to the box's current text.
    return shown.isEmpty() ? box->currentText() : shown;
}

// The box keeps its name (its label) and offers its value as its text, which
// a screen reader reads after the name, and says when the value changes.
class AccessibleComboBox final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    // The text interface has to be offered here, since clients ask for it by type; other types are
    // left to the base class.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? shownValue(box()) : QAccessibleWidget::text(t);
    }

    // The value as read-only text.
    QString text(int start, int end) const override { return shownValue(box()).mid(start, end - start); }
    // Has to count the same string that text(start, end) cuts from: for "Title" the count is 5,
    // and the range 1 to 3 gives "it".
    int characterCount() const override { return int(shownValue(box()).size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole value is one run without attributes, so the range reported is 0 to the character
    // count whatever offset is asked for.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The popup's list is visible exactly while the box is open, so expanded and collapsed are
        // always opposites.
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.hasPopup = true;
        return s;
    }

    // The one child is the popup's list view, open or not.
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
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        // Both actions toggle: they close an open popup and open a closed one.
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Tells the bus of each new value as a change of the box's text.
void announceValueChanges(QComboBox* box)
{
    static const char* const Marker = "vantryValueAnnounced";
    // The property holds the last known value and also shows that the box is connected. Validity
    // is tested, not content, because a box with no current row stores an empty string, which is
    // still a valid value.
    if (box->property(Marker).isValid())
        return;
    box->setProperty(Marker, shownValue(box));
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
        const QString before = box->property(Marker).toString();
        const QString now = shownValue(box);
        // Stored before the early return, so that the next change has the right old text even if
        // no client was listening to this one.
        box->setProperty(Marker, now);
        if (before == now || !QAccessible::isActive())
            return;
        // Reported as a replacement at offset 0: going from "Title" to "Author" removes the first
        // and inserts the second.
        QAccessibleTextUpdateEvent update(box, 0, before, now);
        QAccessible::updateAccessibility(&update);
    });
}

QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        if (auto* box = qobject_cast<QComboBox*>(object)) {
            // Announcements start when the box's interface is first requested; further requests
            // find the property and don't connect again.
            announceValueChanges(box);
            return new AccessibleComboBox(box);
        }
    return nullptr;
}

} // namespace

void nameFromHint(QAbstractButton* button)
{
    static const char* const Marker = "vantryNamedFromHint";
    // Keeps a second call from adding another filter to the same button.
    if (button->property(Marker).toBool())
        return;
    button->setProperty(Marker, true);
    new HintName(button);
}

QString nameOfCaption(const QString& caption)
{
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the marker and copies the character after it, so "&Find" gives "Find" and "A && B"
        // gives "A & B". An ampersand at the very end marks nothing and is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    // Trimmed first, so that spaces after the colon don't hide it: "&Author: " becomes "Author".
    name = name.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

void installAccessibleComboBoxes() { QAccessible::installFactory(comboBoxFactory); }

} // namespace vantry
