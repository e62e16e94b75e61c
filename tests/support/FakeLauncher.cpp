/*
 * Appends each requested start to a list in call order and returns a preset result instead of
 * launching.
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

} // namespace vantry::testing
