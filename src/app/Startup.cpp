#include "app/Startup.h"
#include "app/AfterFirstPaint.h"
#include "app/Resources.h"
#include "app/SplashWindow.h"
#include "browser/MainWindow.h"
#include "core/Settings.h"
#include "platform/AccessibleNames.h"
#include "platform/HelpViewer.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace vantry {

StartedProgram startProgram(const QString& programDir, const QStringList& arguments)
{
    initResources();
    // Before any window: an accessible made for a box now is kept for its life.
    installAccessibleComboBoxes();
    QString dir = QDir::toNativeSeparators(QDir(programDir).absolutePath());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();

    StartedProgram started;
    showStartupSplash();
    // Read once: the windows get the values, nobody reads the file again.
    std::optional<Settings> settings;
    if (settingsFilePresent(dir))
        settings = readSettings(dir);
    // The tables lie next to the program.
    started.mainWindow = new MainWindow(dir, settings, arguments);
    started.terminateRequested = started.mainWindow->startFailed();
    setApplicationHelpFile(QStringLiteral("VANTRY.HLP"), dir);
    started.queryDialog = new QueryDialog(started.mainWindow->authorList(), dir, started.mainWindow);
    started.mainWindow->setQueryDialog(started.queryDialog);
    // What the first Query click needs is made ready once the window is up.
    QueryDialog* dialog = started.queryDialog;
    afterFirstPaint(started.mainWindow, [dialog] { dialog->prepareInBackground(); });
    return started;
}

int runProgram(QApplication& app)
{
    app.setApplicationName(QStringLiteral("Vantry"));
    initResources();
    app.setWindowIcon(QIcon(resourcePicture(QStringLiteral(":/vantry-64.png"))));
    StartedProgram started = startProgram(QCoreApplication::applicationDirPath(), app.arguments().mid(1));
    if (started.terminateRequested) {
        // The article query could not be opened: the error was shown, the window never is.
        delete started.mainWindow;
        return 1;
    }
    // Closing the main window ends the program, whatever other windows are open.
    QObject::connect(started.mainWindow, &MainWindow::closed, &app, &QCoreApplication::quit);
    started.mainWindow->show();
    const int code = app.exec();
    delete started.mainWindow;
    return code;
}

} // namespace vantry
