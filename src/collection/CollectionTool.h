#pragma once
#include <QStringList>

namespace vantry {

// vantry-collection: build | demo | query | check. Returns the exit status.
int runCollectionTool(const QStringList& arguments);

} // namespace vantry
