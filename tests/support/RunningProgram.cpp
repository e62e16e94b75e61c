/*
 * Starts the program inside the test process and takes it down again, resetting the process-wide
 * state that outlives the main window.
 */
#include "RunningProgram.h"
#include "app/SplashWindow.h"
#include "browser/MainWindow.h"
#include "platform/HelpViewer.h"
#include "platform/ProgramCursor.h"

#include <QWidget>

namespace vantry::testing {

RunningProgram::~RunningProgram() { stop(); }

void RunningProgram::stop()
{
    delete started.mainWindow;
    // Drops the pointers to what was just deleted, so a second stop(), such as the destructor's
    // after an explicit call, does not delete it again.
    started = StartedProgram{};
    closeVisibleSplashes();
    setApplicationHelpFile(QString(), QString());
    setProgramCursor(CursorSetting::Default);
}

void RunningProgram::start(const QString& programDir, const QStringList& arguments)
{
    started = startProgram(programDir, arguments);
}

QWidget* RunningProgram::findControl(const char* name, const char* className) const
{
    for (QWidget* widget : started.mainWindow->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (widget->inherits(className))
            return widget;
    qFatal("no control %s", name);
}

} // namespace vantry::testing
