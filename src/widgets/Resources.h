#pragma once

class QPixmap;
class QString;

namespace vantry {

// Registers the program's compiled-in resources (pictures, splash texts) once.
// They live in a static library, where nothing else makes the linker keep them.
void initResources();

// A PNG picture of the resources. Read by the built-in decoder alone: asked by
// name, Qt first loads every image format plugin to ask whether it reads PNG.
QPixmap resourcePicture(const QString& path);

} // namespace vantry
