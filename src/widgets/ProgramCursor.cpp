#include "widgets/ProgramCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vantry {
namespace {
CursorSetting currentSetting = CursorSetting::Default;
}

void setProgramCursor(CursorSetting setting)
{
    if (setting == currentSetting)
        return;
    if (qGuiApp) {
        if (currentSetting != CursorSetting::Default)
            QGuiApplication::restoreOverrideCursor();
        if (setting == CursorSetting::HourGlass)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else if (setting == CursorSetting::Arrow)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    currentSetting = setting;
}

CursorSetting programCursor() { return currentSetting; }

} // namespace vantry
