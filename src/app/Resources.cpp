/*
 * Registers the compiled-in Qt resources on the first call; later calls do nothing.
 */
#include "app/Resources.h"

#include <QtGlobal>

// Stays outside the namespace, since Q_INIT_RESOURCE cannot be used inside one.
static void registerVantryResources() { Q_INIT_RESOURCE(resources); }

namespace vantry {

void initResources()
{
    static const bool done = (registerVantryResources(), true);
    Q_UNUSED(done);
}

} // namespace vantry
