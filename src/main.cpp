#include "app/ProgramCommandLine.h"
#include "app/Startup.h"
#include "app/WindowSystemStart.h"
#include "platform/StandardOutput.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    using namespace vantry;
    const bool outputWasClosed = claimStandardDescriptors();
    const QStringList arguments = processArguments(argc, argv);
    // Help and version are answered without a window, so without a display too.
    const ProgramCommandLine line = parseProgramCommandLine(arguments);
    switch (line.request) {
    case ProgramRequest::Help:
        return printToStandardOutput("vantry", programHelpText().toLocal8Bit(), outputWasClosed);
    case ProgramRequest::Version:
        return printToStandardOutput("vantry", programVersionText().toLocal8Bit(), outputWasClosed);
    case ProgramRequest::UsageError:
        std::fprintf(stderr, "vantry: %s\n%s\n", line.error.toLocal8Bit().constData(),
                     programUsage().toLocal8Bit().constData());
        return 2;
    case ProgramRequest::Run:
        break;
    }
    const QString noDisplay =
        missingDisplayReason(arguments, [](const char* name) { return qEnvironmentVariable(name); });
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "vantry: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }
    // A display that is named but does not answer is found only by Qt, which then aborts.
    auto windowSystemStart = std::make_unique<WindowSystemStart>();
    QApplication app(argc, argv);
    // A frame buffer or a VNC plugin may start and still find no screen; Qt aborts at the first window.
    if (!QGuiApplication::primaryScreen())
        return windowSystemStart->fail(QStringLiteral("the window system %1 has no screen to show the window on")
                                           .arg(QGuiApplication::platformName()));
    windowSystemStart.reset();
    // Read again: the application took its own options (-platform, -style ...) out of argv.
    return runProgram(app, processArguments(argc, argv));
}
