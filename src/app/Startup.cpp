#include "app/Startup.h"
#include "app/ProgramValues.h"
#include "app/Resources.h"
#include "app/SplashWindow.h"
#include "browser/MainWindow.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace vantry {

StartedProgram startProgram(const QString& programDir, const QStringList& arguments)
{
    initResources();
    ProgramValues& values = programValues();
    QString dir = QDir::toNativeSeparators(QDir(programDir).absolutePath());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    values.programDir = dir;

    StartedProgram started;
    showStartupSplash();
    values.databaseDir = values.programDir;
    started.formMain = new MainWindow(arguments);
    started.terminateRequested = started.formMain->startFailed();
    values.helpFile = QStringLiteral("VANTRY.HLP");
    started.queryDlg = new QueryDialog(started.formMain->authorList(), started.formMain);
    started.formMain->setQueryDialog(started.queryDlg);
    return started;
}

int runProgram(QApplication& app)
{
    app.setApplicationName(QStringLiteral("Vantry"));
    initResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/vantry-64.png")));
    StartedProgram started = startProgram(QCoreApplication::applicationDirPath(), app.arguments().mid(1));
    if (started.terminateRequested) {
        // The article query could not be opened: the error was shown, the window never is.
        delete started.formMain;
        return 1;
    }
    // Closing the main window ends the program, whatever other windows are open.
    QObject::connect(started.formMain, &MainWindow::closed, &app, &QCoreApplication::quit);
    started.formMain->show();
    const int code = app.exec();
    delete started.formMain;
    return code;
}

} // namespace vantry
