#include "collection/CollectionTool.h"
#include "collection/Interrupts.h"
#include "collection/PdfReading.h"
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
    // The text command reads each PDF in a process of its own, under bounds.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String(vantry::kPdfTextWorkerArgument)) {
        QCoreApplication app(argc, argv);
        return vantry::runPdfTextWorker(arguments.mid(1));
    }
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
