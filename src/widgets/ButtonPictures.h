#pragma once
#include <QIcon>

namespace vantry {

// Small pictures drawn in code, so they stay sharp at any scale, in the
// palette's colours, so they read in a light and in a dark theme.
enum class ButtonPicture { First, Prior, Next, Last, Help, Exit, Check, Statement };
QIcon buttonPicture(ButtonPicture picture);

} // namespace vantry
