#include "platform/ProgramLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantry {
namespace {

class RealLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    // The freedesktop opener, as the desktop's own file managers use it; this
    // layer has no windows, so not QDesktopServices, which calls it as well.
    bool openWithDesktop(const QString& fileName) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        return !opener.isEmpty() && QProcess::startDetached(opener, {fileName});
    }
};

ProgramLauncher* installed = nullptr;

} // namespace

ProgramLauncher& ProgramLauncher::current()
{
    static RealLauncher real;
    return installed ? *installed : real;
}

void ProgramLauncher::install(ProgramLauncher* launcher) { installed = launcher; }

} // namespace vantry
