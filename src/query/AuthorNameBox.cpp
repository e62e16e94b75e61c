/*
 * Shows author entries by name alone: the delegate cuts the rows of the open list and paintEvent
 * cuts the closed box, both through shownName.
 */
#include "query/AuthorNameBox.h"

#include <QStyledItemDelegate>
#include <QStylePainter>

namespace vantry {
namespace {

class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return AuthorNameBox::shownName(value.toString());
    }
};

} // namespace

AuthorNameBox::AuthorNameBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new NameDelegate(this));
}

QString AuthorNameBox::shownName(const QString& entryText)
{
    // The name is padded to 64 characters; a longer name is shown up to there.
    QString name = entryText.left(64);
    // A text of 64 spaces is chopped down to nothing, so isEmpty has to be tested before back().
    while (!name.isEmpty() && name.back() == QLatin1Char(' '))
        name.chop(1);
    return name;
}

void AuthorNameBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Only the style option's copy is shortened, so currentText() still returns the full entry.
    option.currentText = shownName(option.currentText);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace vantry
