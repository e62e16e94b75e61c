#include "platform/ProgramLauncher.h"

#include <QProcess>

namespace vantry {
namespace {

class RealLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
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
