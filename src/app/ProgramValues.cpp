/*
 * Keeps one shared set of values, built on first use.
 */
#include "app/ProgramValues.h"

namespace vantry {

ProgramValues& programValues()
{
    static ProgramValues values;
    return values;
}

void resetProgramValues() { programValues() = ProgramValues{}; }

} // namespace vantry
