#pragma once
#include "browser/OpenedCollection.h"

#include <QString>
#include <QStringList>

class QApplication;

namespace vantry {

class MainWindow;
class QueryDialog;

// The windows start-up creates; they live until the program ends. A start-up
// that failed has shown why and made no window.
struct StartedProgram {
    MainWindow* mainWindow = nullptr;
    QueryDialog* queryDialog = nullptr;
    bool failed() const { return mainWindow == nullptr; }
};

// Where a run finds its files: the program's own directory (the help file, the
// leftover installation directory) and the collection's (the tables, the
// settings file and the places it names). They differ when the collection was
// named on the command line or chosen; only the program's own collection has
// its leftover directory removed.
struct ProgramPlaces {
    QString programDir;
    QString collectionDir;
};

// The start-up steps before the window, in their order: the settings, the
// leftover directory's removal, the author directory, the first open and the
// first article's read. A failure to read the author directory has been
// reported and leaves the articles closed; a failure after it is thrown.
OpenedCollection openCollection(const ProgramPlaces& places, const QStringList& arguments);

// Runs start-up steps 1 to 5 with the given places (with or without a trailing
// separator) and command-line arguments (without the program name).
StartedProgram startProgram(const ProgramPlaces& places, const QStringList& arguments);
// The collection beside the program.
StartedProgram startProgram(const QString& programDir, const QStringList& arguments);

// The program's directory from its executable, the collection from the
// arguments (without the program name, Qt's own options taken out) or found,
// start-up, then the event loop. The exit status: 0, 1 when the program could
// not start, 2 for a command line it cannot use.
int runProgram(QApplication& app, const QStringList& arguments);

} // namespace vantry
