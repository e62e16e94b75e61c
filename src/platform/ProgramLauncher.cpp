#include "platform/ProgramLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace vantry {
namespace {

class RealLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool openWithDesktop(const QString& fileName) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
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
