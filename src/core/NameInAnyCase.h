#pragma once
#include <QString>

namespace vantry {

// The path as it is on disk when its names differ from it only in letter case
// (a disc copied by a system that wrote every name in capitals, or in small
// letters). Each name is looked up in its directory: the exact spelling when it
// exists, else the first entry, in sorted order, that equals it without regard
// to case. From the first name that is not found on, the path stays as given.
// A trailing separator is kept.
QString pathInAnyCase(const QString& path);

} // namespace vantry
