#pragma once
#include <QString>

namespace vantry {

// "Issue Month Year" of an issue number: the first four issues came out in 1995,
// then one a month from January 1996.
QString issueMonthYear(qint64 issue);

} // namespace vantry
