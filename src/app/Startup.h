#pragma once
#include <QStringList>

class QApplication;

namespace vantry {

class MainWindow;
class QueryDialog;

// The windows start-up creates; they live until the program ends.
struct StartedProgram {
    MainWindow* mainWindow = nullptr;
    QueryDialog* queryDialog = nullptr;
    bool terminateRequested = false;
};

// Runs start-up steps 1 to 5 with the given program directory (with or without
// a trailing separator) and command-line arguments (without the program name).
StartedProgram startProgram(const QString& programDir, const QStringList& arguments);

// Program directory and arguments from the application, start-up, then the event loop.
int runProgram(QApplication& app);

} // namespace vantry
