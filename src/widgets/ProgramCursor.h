#pragma once

namespace vantry {

// The application's one program-wide cursor setting.
enum class CursorSetting { Default, HourGlass, Arrow };

void setProgramCursor(CursorSetting setting);
CursorSetting programCursor();

} // namespace vantry
