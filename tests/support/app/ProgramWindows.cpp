/*
 * Prepares a program directory, starts the program on it and opens any of its windows by name. The
 * constructor writes the collection, settings and source files before the start, and open() then
 * shows windows that the program already owns or builds the others on demand. Those built here
 * belong to this class, which closes them before the program itself is stopped.
 */
#include "ProgramWindows.h"
#include "TestFiles.h"
#include "widgets/SplashWindow.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/HelpWindow.h"
#include "query/QueryDialog.h"

#include <QDir>
#include <QPushButton>

namespace vantry::testing {
namespace {

CollectionData smallCollection()
{
    CollectionData d;
    d.authors = {{1, "Ann Archer", "Ann writes."}, {2, "Bo Brand", "Bo designs databases."}, {3, "Cy Cole", "Cy tests."}};
    // The id drives the other values: article 3 gets issue 3 and page 30. Only article 1 fills all
    // three author slots, and only article 2 is a Disk.
    for (int id = 1; id <= 4; ++id) {
        ArticleRow r;
        r.id = id;
        r.type = id == 2 ? QStringLiteral("Disk") : QStringLiteral("Article");
        r.title = QStringLiteral("Title %1").arg(id);
        r.issue = id;
        r.page = 10 * id;
        r.author1 = 1;
        r.author2 = id == 1 ? 2 : 0;
        r.author3 = id == 1 ? 3 : 0;
        r.summary = QStringLiteral("Summary %1").arg(id);
        d.articles.append(r);
    }
    d.keywords = {{1, "Alpha"}, {1, "Beta"}, {1, "Gamma"}, {3, "Delta"}};
    return d;
}

} // namespace

ProgramWindows::ProgramWindows()
{
    writeCollection(dir.path(), smallCollection());
    write(dir.filePath(QStringLiteral("vantrycd.ini")), "[Vantry]\nLastIssue=4\n");
    QDir(dir.path()).mkdir(QStringLiteral("SRC"));
    write(sourceFile(QStringLiteral("A.PAS")), "unit A;\n");
    write(sourceFile(QStringLiteral("B.PAS")), "unit B;\n");
    start(dir.path());
}

ProgramWindows::~ProgramWindows()
{
    help.reset();
    // The browser was given a plain pointer to the viewer, so it goes first.
    browser.reset();
    viewer.reset();
    // Null when no splash was opened or it has already deleted itself, since a QPointer clears
    // itself; deleting null does nothing.
    delete splash.data();
    // Called here because the base destructor runs only after the temporary directory member is
    // gone.
    stop();
}

QStringList ProgramWindows::windowNames()
{
    return {QStringLiteral("main window"), QStringLiteral("query dialog"), QStringLiteral("disk file browser"),
            QStringLiteral("source viewer"), QStringLiteral("splash"), QStringLiteral("help window")};
}

QWidget* ProgramWindows::open(const QString& windowName)
{
    QWidget* window = nullptr;
    if (windowName == QLatin1String("main window")) {
        window = started.mainWindow;
    } else if (windowName == QLatin1String("query dialog")) {
        window = started.queryDialog;
        window->show();
        // The SQL button uncovers the statement box.
        window->findChild<QPushButton*>(QStringLiteral("HelpBtn"))->click();
    } else if (windowName == QLatin1String("disk file browser") || windowName == QLatin1String("source viewer")) {
        // Both are made together, whichever is asked for first, because the browser needs the
        // viewer. Later calls reuse the pair, and opening the viewer loads A.PAS again.
        if (!viewer) {
            viewer = std::make_unique<SourceViewer>();
            browser = std::make_unique<DiskFileBrowser>(viewer.get());
            browser->showDirectory(dir.filePath(QStringLiteral("SRC")));
        }
        if (windowName == QLatin1String("source viewer")) {
            viewer->loadFile(sourceFile(QStringLiteral("A.PAS")));
            window = viewer.get();
        } else {
            window = browser.get();
        }
    } else if (windowName == QLatin1String("splash")) {
        splash = new SplashWindow;
        window = splash;
    } else if (windowName == QLatin1String("help window")) {
        help = std::make_unique<HelpWindow>();
        // The help file comes from the source tree, so VANTRY_SOURCE_DIR has to be set in the
        // test's environment.
        help->openTopic(QDir(qEnvironmentVariable("VANTRY_SOURCE_DIR")).filePath(QStringLiteral("resources/VANTRY.HLP")), 20);
        window = help.get();
    }
    if (window)
        window->show();
    // Null for a name that windowNames() does not list.
    return window;
}

} // namespace vantry::testing
