#pragma once
#include <QIcon>

namespace vantry::diskfileicons {

// Pictures of the viewer's tool bar and the browser's buttons, drawn in code
// in the palette's colours.
QIcon font();
QIcon print();
QIcon copy();
QIcon next();
QIcon view();

} // namespace vantry::diskfileicons
