#include "collection/CollectionTool.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // The demo writes PDFs, which needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return vantry::runCollectionTool(app.arguments().mid(1));
}
