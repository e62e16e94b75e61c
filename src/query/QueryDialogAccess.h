#pragma once

class QWidget;

namespace vantry {

// Each criterion's input is named by its check box's caption; the statement
// box by what it holds. The dialog stays inside the screen as it grows.
void setUpQueryDialogAccess(QWidget* dialog);

} // namespace vantry
