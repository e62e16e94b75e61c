#pragma once
#include "platform/Error.h"

#include <QString>

namespace vantry {

// The system's words for an errno value.
QString systemErrorText(int error);

// A file error saying what failed and, in parentheses, the system's reason:
// "Cannot write file /x/A.PAS (No space left on device)".
Error fileError(const QString& what, int error);

} // namespace vantry
