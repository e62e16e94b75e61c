#pragma once
#include <QString>

class QAbstractButton;

namespace vantry {

// A picture button is named by its hint, also when the hint changes later.
void nameFromHint(QAbstractButton* button);
// "Article Type:" and "&OK" read as "Article Type" and "OK".
QString nameOfCaption(const QString& caption);
// Drop-down lists are named by their accessible name or their caption's label,
// and read their current item as its shown text (Qt's own reads the current
// item as the name on this platform). Harmless to call more than once.
void installAccessibleComboBoxes();

} // namespace vantry
