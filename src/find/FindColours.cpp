/*
 * Derives Find's text and background colours from the palette, passing each text colour to a
 * contrast helper together with the colour it is drawn on.
 */
#include "find/FindColours.h"
#include "widgets/Contrast.h"

namespace vantry {

FindRowColours findRowColours(const QPalette& palette, bool selected)
{
    // A selected row inverts the highlight: its marks stand out from the row's own highlight.
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor highlighted = palette.color(QPalette::HighlightedText);
    FindRowColours colours;
    colours.markBack = selected ? highlighted : highlight;
    colours.markText = readableOn(selected ? highlight : highlighted, colours.markBack, palette.color(QPalette::Text));
    // The place line lies on the row itself, not on a mark, so it is measured against the
    // highlight only when the row is selected.
    const QColor paper = selected ? highlight : palette.color(QPalette::Base);
    colours.place = selected ? readableOn(highlighted, paper, palette.color(QPalette::Text))
                             : readableShadeOf(palette.color(QPalette::PlaceholderText), paper);
    return colours;
}

QColor findLinkColour(const QPalette& palette)
{
    return readableShadeOf(palette.color(QPalette::Link), palette.color(QPalette::Window));
}

} // namespace vantry
