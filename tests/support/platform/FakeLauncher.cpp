/*
 * Start requests and desktop opens go into separate lists in call order; unless set otherwise, a
 * start succeeds and a desktop open fails.
 */
#include "FakeLauncher.h"

namespace vantry::testing {

FakeLauncher::FakeLauncher() { ProgramLauncher::install(this); }
FakeLauncher::~FakeLauncher() { ProgramLauncher::install(nullptr); }

bool FakeLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    starts_.append({program, arguments});
    return result_;
}

bool FakeLauncher::openWithDesktop(const QString& fileName)
{
    desktopOpens_.append(fileName);
    return desktopResult_;
}

} // namespace vantry::testing
