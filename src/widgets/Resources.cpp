/*
 * Decodes PNG pictures from the compiled-in resources, which are registered on first use.
 */
#include "widgets/Resources.h"

#include <QImageReader>
#include <QPixmap>
#include <QtGlobal>

// Must stay outside the namespace: the macro declares a global function.
static void registerVantryResources() { Q_INIT_RESOURCE(resources); }

namespace vantry {

void initResources()
{
    static const bool done = (registerVantryResources(), true);
    Q_UNUSED(done);
}

QPixmap resourcePicture(const QString& path)
{
    initResources();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    // A failed read yields a null pixmap.
    return QPixmap::fromImage(reader.read());
}

} // namespace vantry
