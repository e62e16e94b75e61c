#pragma once

class QAbstractItemView;

namespace vantry {

// Only the control with the keyboard focus reports the focus on the
// accessibility bus, with the current item it passes the keys to: Qt's own
// reports a tab strip's current tab and a scroll area's inner area as focused
// whatever has the focus. Harmless to call more than once.
void installAccessibleFocus();

// A view whose current item a screen reader would hear as focused while the
// keys are elsewhere: the item is current only while the view has the focus,
// and the same item again when the focus comes back.
void keepCurrentItemWhileFocused(QAbstractItemView* view);

} // namespace vantry
