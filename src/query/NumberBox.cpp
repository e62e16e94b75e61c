/*
 * Treats the shown text as the only store of the number: value() parses it each time, and a change
 * of text emits changed(). Typing is filtered by character alone, while setValue, which the arrows
 * also use, clamps to the bounds. Leaving the box applies the bounds to what was typed.
 */
#include "query/NumberBox.h"
#include "core/QueryStatement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace vantry {

NumberBox::NumberBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberBox::changed);
}

int NumberBox::value() const { return wholeNumberOf(lineEdit()->text()); }

void NumberBox::setValue(int value) { setShownText(QString::number(std::clamp(value, minimum_, maximum_))); }

void NumberBox::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, so setRange(5, 3) gives 5 to 5 and std::clamp
    // gets ordered bounds. The text shown is not clamped again here.
    maximum_ = std::max(minimum, maximum);
}

void NumberBox::setShownText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end and clear the undo history.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

bool NumberBox::isAllowedCharacter(QChar c) const
{
    // isDigit also accepts the digits of other scripts, hence the ASCII limit.
    if (c.isDigit() && c.unicode() < 128)
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-'))
        return true;
    return locale().decimalPoint().contains(c) || c == QLatin1Char('.');
}

QValidator::State NumberBox::validate(QString& input, int&) const
{
    for (QChar c : input)
        if (!isAllowedCharacter(c))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void NumberBox::fixup(QString&) const {}

void NumberBox::stepBy(int steps) { setValue(value() + steps); }

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    const int v = value();
    if (v < maximum_)
        enabled |= StepUpEnabled;
    if (v > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

void NumberBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Shortcuts with Ctrl, Alt or Meta are not taken for typing and reach the base class.
    const bool characterKey = text.size() == 1 && text[0].isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (characterKey && !isAllowedCharacter(text[0])) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void NumberBox::focusOutEvent(QFocusEvent* event)
{
    const int v = value();
    // A text whose value lies within the bounds stays exactly as typed.
    if (v < minimum_ || v > maximum_)
        setValue(v);
    QAbstractSpinBox::focusOutEvent(event);
}

} // namespace vantry
