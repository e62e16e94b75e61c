#include "app/ProgramCommandLine.h"
#include "app/Startup.h"
#include "platform/StandardOutput.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace vantry;
    const bool outputWasClosed = claimStandardDescriptors();
    const QStringList arguments = processArguments(argc, argv);
    // Help and version are answered without a window, so without a display too.
    switch (programRequest(arguments)) {
    case ProgramRequest::Help:
        return printToStandardOutput("vantry", programHelpText().toLocal8Bit(), outputWasClosed);
    case ProgramRequest::Version:
        return printToStandardOutput("vantry", programVersionText().toLocal8Bit(), outputWasClosed);
    case ProgramRequest::Run:
        break;
    }
    const QString noDisplay =
        missingDisplayReason(arguments, [](const char* name) { return qEnvironmentVariable(name); });
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "vantry: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    return runProgram(app);
}
