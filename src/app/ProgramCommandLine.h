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

// The directories named on the command line: every argument that is no option
// (after "--" every one) and not the hidden-fields switch in first place. The
// program opens the collection in the one given.
QStringList collectionArguments(const QStringList& arguments);

// The arguments as the process got them, without the program name; a name
// that is not UTF-8 keeps its bytes (see FileNames.h).
QStringList processArguments(int argc, char* argv[]);

} // namespace vantry
