#pragma once
#include "app/Startup.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vantry {
class QueryDialog;
}

namespace vantry::testing {

// The program started on a directory as start-up does, and torn down again
// (windows, splashes, help file, cursor) when the test is done with it.
class RunningProgram {
public:
    RunningProgram() = default;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    void start(const QString& programDir, const QStringList& arguments = {});
    // Tears the program down now (again harmless); a derived harness calls it
    // before its own directory goes.
    void stop();

    // A control of the main window by its name; a missing one ends the test program.
    template <class T>
    T* child(const char* name) const
    {
        return static_cast<T*>(findControl(name, T::staticMetaObject.className()));
    }

    StartedProgram started;

private:
    QWidget* findControl(const char* name, const char* className) const;
};

// Presses Query, sets the criteria with `fill` in the dialog and presses its OK.
void runQuery(RunningProgram& program, const std::function<void(QueryDialog*)>& fill);

} // namespace vantry::testing
