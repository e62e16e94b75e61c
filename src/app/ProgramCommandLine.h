#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace vantry {

// What the program's command line asks for before any window: help, the
// version, the program itself, or nothing it knows (an unknown option, which
// is a usage error: exit status 2, as the collection tool's).
enum class ProgramRequest { Run, Help, Version, UsageError };

// The command line read: Qt's own options (-platform, -style ...) are known
// and left to Qt, the program's own arguments (the hidden-fields switch, what
// follows "--") are kept in order for start-up.
struct ProgramCommandLine {
    ProgramRequest request = ProgramRequest::Run;
    QStringList arguments; // the program's own, without options
    QString error;         // for UsageError: "unknown option --frob"
};
ProgramCommandLine parseProgramCommandLine(const QStringList& arguments);
ProgramRequest programRequest(const QStringList& arguments);

QString programHelpText();
// The help's first line, "Usage: vantry ...", shown under a usage error.
QString programUsage();
QString programVersionText();

// Why no window could be shown, in one line, or nothing when a display is
// there to try: the platform named by -platform or QT_QPA_PLATFORM (offscreen,
// minimal ... need no display), otherwise X11 through DISPLAY or Wayland
// through WAYLAND_DISPLAY. Asked before the application object exists, since
// Qt ends the process when it finds no display. `environment` reads a variable.
QString missingDisplayReason(const QStringList& arguments, const std::function<QString(const char*)>& environment);

// The arguments as the process got them, without the program name.
QStringList processArguments(int argc, char* argv[]);

} // namespace vantry
