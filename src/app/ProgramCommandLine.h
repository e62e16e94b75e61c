#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace vantry {

// What the program's command line asks for before any window: help, the
// version, or the program itself. Every other argument is the program's (the
// hidden-fields switch) or Qt's own (-platform, -style ...) and is left to them.
enum class ProgramRequest { Run, Help, Version };
ProgramRequest programRequest(const QStringList& arguments);

QString programHelpText();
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
