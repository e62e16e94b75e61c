#pragma once
#include "RunningProgram.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vantry {
class DiskFileBrowser;
class SourceViewer;
class HelpWindow;
} // namespace vantry

namespace vantry::testing {

// The program started on a small collection with a settings file (so View and
// Source show) and a directory of source files, with every one of its windows
// opened on request and closed again when the test is done.
class ProgramWindows : public RunningProgram {
public:
    ProgramWindows();
    ~ProgramWindows();

    // "main window", "query dialog", "disk file browser", "source viewer",
    // "splash", "help window".
    static QStringList windowNames();
    // Shows the window (modeless) and returns it.
    QWidget* open(const QString& windowName);

    QString sourceFile(const QString& name) const { return dir.filePath(QStringLiteral("SRC/") + name); }

    QTemporaryDir dir;
    std::unique_ptr<SourceViewer> viewer;
    std::unique_ptr<DiskFileBrowser> browser;
    std::unique_ptr<HelpWindow> help;
    QPointer<QWidget> splash;
};

} // namespace vantry::testing
