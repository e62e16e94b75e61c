#pragma once
#include <functional>

class QWidget;

namespace vantry {

// Runs `work` once on the event loop, after `window` has first been drawn: work
// that the first screen does not need waits until the window is up.
void afterFirstPaint(QWidget* window, std::function<void()> work);

} // namespace vantry
