#include "app/Startup.h"
#include "app/ProgramCommandLine.h"
#include "app/SideTableCacheJob.h"
#include "app/StartupCollection.h"
#include "app/StartupPlaces.h"
#include "browser/MainWindow.h"
#include "core/ArticleQuery.h"
#include "core/Settings.h"
#include "fulltext/TextIndex.h"
#include "platform/Error.h"
#include "platform/FileNames.h"
#include "query/QueryDialog.h"
#include "widgets/AccessibleFocus.h"
#include "widgets/AccessibleNames.h"
#include "widgets/AfterFirstPaint.h"
#include "widgets/HelpViewer.h"
#include "widgets/LeftoverRemoval.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Resources.h"
#include "widgets/SplashWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

namespace vantry {
namespace {

const QString kHelpFile = QStringLiteral("VANTRY.HLP");

QString withSeparator(const QString& directory)
{
    QString dir = QDir::toNativeSeparators(QDir(directory).absolutePath());
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

// Said on the terminal, if there is one, and in a box for a program started from the menu.
int cannotStart(const QString& text, int status)
{
    std::fprintf(stderr, "vantry: %s\n", text.toLocal8Bit().constData());
    showErrorBox(text);
    return status;
}

} // namespace

OpenedCollection openCollection(const ProgramPlaces& places, const QStringList& arguments)
{
    OpenedCollection opened;
    opened.programDir = withSeparator(places.programDir);
    opened.databaseDir = withSeparator(places.collectionDir);
    const QString& dir = opened.databaseDir;
    opened.hiddenFields = !arguments.isEmpty() && arguments.first() == QLatin1String("$QWKZ");
    // Read once: the windows get the values, nobody reads the file again.
    if (settingsFilePresent(dir)) {
        opened.settings = readSettings(dir);
        // Only the program's own collection: a directory named on the command
        // line (a disc, somebody else's copy) is never written to.
        if (dir == opened.programDir)
            removeLeftoverAtStartup(opened.programDir);
    }
    // Without its authors the window shows no article; the program goes on.
    try {
        loadAuthorDirectory(opened.authors, dir);
    } catch (const std::exception& e) {
        reportError(e);
        return opened;
    }
    opened.articles->setDatabaseDir(dir);
    opened.keywords->setDatabaseDir(dir);
    // An old index is offered too: Find then says how to rebuild it.
    opened.textIndex = !textIndexFile(dir).isEmpty() || !oldTextIndexFile(dir).isEmpty();
    opened.articles->setQuery(ArticleQuery::wholeList(true));
    // The first article is read as every move reads it; either failing, the program cannot start.
    opened.articles->open();
    RecordedArticleDetails first;
    readArticleDetails(*opened.articles, *opened.keywords, opened.authors, ListKind::WholeList, first);
    opened.firstArticle = first;
    return opened;
}

StartedProgram startProgram(const ProgramPlaces& places, const QStringList& arguments)
{
    initResources();
    // Before any window: an accessible made for a box now is kept for its life.
    installAccessibleComboBoxes();
    installAccessibleFocus();
    const QString programDir = withSeparator(places.programDir);

    StartedProgram started;
    showStartupSplash();
    std::optional<OpenedCollection> opened;
    try {
        opened = openCollection(places, arguments);
    } catch (const std::exception& e) {
        // The error said, the program ends before it has a window.
        showErrorBox(kindAndMessageOf(e));
        return started;
    }
    const QString dir = opened->databaseDir;
    started.mainWindow = new MainWindow(std::move(*opened));
    setApplicationHelpFile(kHelpFile, helpFileDirectory(programDir, kHelpFile));
    started.queryDialog = new QueryDialog(started.mainWindow->authorList(), dir, started.mainWindow);
    started.mainWindow->setQueryDialog(started.queryDialog);
    // What the first Query click needs is made ready once the window is up.
    QueryDialog* dialog = started.queryDialog;
    afterFirstPaint(started.mainWindow, [dialog] { dialog->prepareInBackground(); });
    // A collection without the tool's side tables gets them in the user's cache, off the window's thread.
    MainWindow* window = started.mainWindow;
    afterFirstPaint(window, [window] { new SideTableCacheJob(window); });
    return started;
}

StartedProgram startProgram(const QString& programDir, const QStringList& arguments)
{
    return startProgram(ProgramPlaces{programDir, programDir}, arguments);
}

int runProgram(QApplication& app, const QStringList& arguments)
{
    app.setApplicationName(QStringLiteral("Vantry"));
    initResources();
    app.setWindowIcon(QIcon(resourcePicture(QStringLiteral(":/vantry-64.png"))));

    const DirectoryPlace program = programDirectory();
    if (!program.found())
        return cannotStart(program.problem, 1);
    ProgramPlaces places{program.path, program.path};
    const QStringList named = collectionArguments(arguments);
    if (named.size() > 1)
        return cannotStart(QStringLiteral("one collection directory at a time, not %1 (see vantry --help)")
                               .arg(named.size()),
                           2);
    if (!named.isEmpty()) {
        const DirectoryPlace collection = reachableDirectory(fileNameBytes(named.first()));
        if (!collection.found())
            return cannotStart(QStringLiteral("cannot open the collection: ") + collection.problem, 2);
        places.collectionDir = collection.path;
    } else if (!holdsCollection(program.path)) {
        places.collectionDir = findCollection();
        if (places.collectionDir.isEmpty())
            return 0; // the user cancelled the choice
    }

    StartedProgram started = startProgram(places, arguments);
    if (started.failed())
        return 1; // the error was shown; there is no window
    if (places.collectionDir != places.programDir)
        rememberCollection(places.collectionDir);
    // Closing the main window ends the program, whatever other windows are open.
    QObject::connect(started.mainWindow, &MainWindow::closed, &app, &QCoreApplication::quit);
    started.mainWindow->show();
    const int code = app.exec();
    delete started.mainWindow;
    return code;
}

} // namespace vantry
