#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Qt ends the process with abort() (status 134) when its window-system plugin
// cannot start, an X display that does not answer for one, after a few lines
// of its own. While one of these lives (around the application object's
// construction) Qt's messages are held: a fatal one becomes one line
// "vantry: ..." on standard error and exit status 1, and the messages of a
// start that succeeds are passed on when it goes.
class WindowSystemStart {
public:
    WindowSystemStart();
    ~WindowSystemStart();
    // A start that went wrong after all (no screen): drops what Qt said, writes
    // "vantry: LINE" on standard error and returns the exit status, 1.
    int fail(const QString& line);
    WindowSystemStart(const WindowSystemStart&) = delete;
    WindowSystemStart& operator=(const WindowSystemStart&) = delete;
};

// The line for a start that failed, from what Qt said before it gave up:
// "cannot connect to the X display :5 ...".
QString windowSystemFailure(const QStringList& messages);

} // namespace vantry
