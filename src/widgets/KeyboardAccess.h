#pragma once
#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;

namespace vantry {

// "First record (Ctrl+Home)": a hint with the keys that do what the button does.
QString hintWithShortcuts(const QString& hint, const QList<QKeySequence>& keys);

// The keys press the button from any control of its window, but only while it
// is enabled; its hint shows them. The button's tool tip stays its own text.
void addButtonShortcuts(QAbstractButton* button, const QList<QKeySequence>& keys);

} // namespace vantry
