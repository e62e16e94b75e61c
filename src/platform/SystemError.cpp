/*
 * Words an error number through Qt and builds file errors that end with that reason.
 */
#include "platform/SystemError.h"

#include <QtGlobal>

namespace vantry {

QString systemErrorText(int error) { return qt_error_string(error); }

Error fileError(const QString& what, int error)
{
    return Error(kind::File, what + QStringLiteral(" (") + systemErrorText(error) + QLatin1Char(')'));
}

} // namespace vantry
