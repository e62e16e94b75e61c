#pragma once
#include <QFont>

namespace vantry {

// The main window's font at a size, asked for by name with a style hint so the
// system's nearest sans-serif font stands in.
inline QFont windowFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"), points);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    return font;
}

} // namespace vantry
