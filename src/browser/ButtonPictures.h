#pragma once
#include <QIcon>

namespace vantry {

// Small pictures drawn in code, so they stay sharp at any scale.
enum class ButtonPicture { First, Prior, Next, Last, Help, Exit };
QIcon buttonPicture(ButtonPicture picture);

} // namespace vantry
