#pragma once
#include "app/Startup.h"

#include <QString>
#include <QStringList>

class QWidget;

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

} // namespace vantry::testing
