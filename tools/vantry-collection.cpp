#include "collection/CollectionTool.h"
#include "collection/Interrupts.h"
#include "platform/StandardOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before anything opens a file that could take a closed descriptor's number.
    const bool outputWasClosed = vantry::claimStandardDescriptors();
    vantry::installInterruptCleanup();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    // Only the demo draws (its PDFs need fonts); it needs no screen.
    std::unique_ptr<QCoreApplication> app;
    if (vantry::collectionToolDraws(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return vantry::collectionToolMain(app->arguments().mid(1), outputWasClosed);
}
