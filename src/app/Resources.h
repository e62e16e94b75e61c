#pragma once

namespace vantry {

// Registers the program's compiled-in resources (pictures, splash texts) once.
// They live in a static library, where nothing else makes the linker keep them.
void initResources();

} // namespace vantry
