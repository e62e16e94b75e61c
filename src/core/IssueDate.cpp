/*
 * Computes an issue's month and year, from a fixed list for issues 1 to 4 and by counting months
 * after that.
 */
#include "core/IssueDate.h"

namespace vantry {

QString issueMonthYear(qint64 issue)
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    switch (issue) {
    case 1: return QStringLiteral("April 1995");
    case 2: return QStringLiteral("July 1995");
    case 3: return QStringLiteral("September 1995");
    case 4: return QStringLiteral("November 1995");
    default: break;
    }
    if (issue <= 0)
        return QStringLiteral("unknown");
    // Months since January 1996, never negative here: issue 17 gives 12, so "January 1997".
    const qint64 k = issue - 5;
    return QStringLiteral("%1 %2").arg(QLatin1String(months[k % 12])).arg(k / 12 + 1996);
}

} // namespace vantry
