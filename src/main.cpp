/*
 * Answers help and version requests on standard output, refuses to start without a display, and
 * otherwise hands over to runProgram, whose result is the exit code.
 */
#include "app/ProgramCommandLine.h"
#include "app/Startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace vantry;
    const QStringList arguments = processArguments(argc, argv);
    // Help and version are answered without a window, so without a display too.
    switch (programRequest(arguments)) {
    case ProgramRequest::Help:
        std::fputs(programHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case ProgramRequest::Version:
        std::fputs(programVersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case ProgramRequest::Run:
        break;
    }
    // Has to be asked before QApplication is constructed, which would end the process itself if it
    // could not reach a display.
    const QString noDisplay =
        missingDisplayReason(arguments, [](const char* name) { return qEnvironmentVariable(name); });
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "vantry: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    return runProgram(app);
}
