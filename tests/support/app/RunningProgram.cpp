/*
 * Starts the program in the test process, finds its controls by name and runs a query through the
 * real dialog. stop() may be called repeatedly, because it resets the started pointers after
 * deleting the window.
 */
#include "RunningProgram.h"
#include "widgets/SplashWindow.h"
#include "browser/MainWindow.h"
#include "widgets/HelpViewer.h"
#include "widgets/ProgramCursor.h"

#include "query/QueryDialog.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace vantry::testing {

RunningProgram::~RunningProgram() { stop(); }

void RunningProgram::stop()
{
    delete started.mainWindow;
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
    // The name alone is not enough: the class is checked too, because child() casts the result
    // without a check of its own.
    for (QWidget* widget : started.mainWindow->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (widget->inherits(className))
            return widget;
    qFatal("no control %s", name);
}

void runQuery(RunningProgram& program, const std::function<void(QueryDialog*)>& fill)
{
    QueryDialog* dialog = program.started.queryDialog;
    // Must be queued before the click below, which returns only once the dialog has closed; the
    // timer fires in the dialog's event loop and presses OK from there.
    QTimer::singleShot(0, dialog, [dialog, fill] {
        QTRY_VERIFY(dialog->isVisible());
        fill(dialog);
        dialog->findChild<QPushButton*>("OKBtn")->click();
    });
    program.child<QToolButton>("BtnQuery")->click();
    QVERIFY(!dialog->isVisible());
}

} // namespace vantry::testing
