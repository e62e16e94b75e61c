#pragma once
#include <QString>

namespace vantry {

// The directory an installation leaves beside the program; start-up removes it.
inline const QString kLeftoverDirName = QStringLiteral("$$TEMP");

} // namespace vantry
