#pragma once

class QWidget;

namespace vantry {

// Keys and accessible names of the main window's controls, found by their
// names: the navigator's shortcuts, captions as the names of the fields they
// label, pictures named by their hints, and Tab leaving the keyword grid.
void setUpMainWindowAccess(QWidget* window);

} // namespace vantry
