#pragma once
#include <QList>

class QLabel;
class QToolButton;

namespace vantry {

// The windows keep their designed positions and sizes; these widen what the
// system's fonts would otherwise cut or let overlap.

// Widens each button to its caption where the designed width is too small; a
// widened button pushes the ones right of it along, keeping the designed gaps.
void fitButtonsInRow(const QList<QToolButton*>& buttons);

// Sizes the label to its text and puts its right edge at `right`.
void placeRightAligned(QLabel* label, int right, int top);

// Puts `value` right after `caption`, as wide as there is room up to `limit`
// (at least its designed width is not asked for: the caption comes first).
void placeAfterCaption(QLabel* caption, QLabel* value, int limit);

} // namespace vantry
