/*
 * Adjusts widgets that already have their designed geometry, measuring them by their size hints,
 * so it has to run after captions and fonts are set.
 */
#include "widgets/CaptionFit.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace vantry {

void fitButtonsInRow(const QList<QToolButton*>& buttons)
{
    int shift = 0;
    for (QToolButton* button : buttons) {
        const QRect designed = button->geometry();
        const int width = std::max(designed.width(), button->sizeHint().width());
        button->setGeometry(designed.x() + shift, designed.y(), width, designed.height());
        // Expects the buttons from left to right: one grown from 75 to 90 moves all later ones by
        // 15.
        shift += width - designed.width();
    }
}

void placeRightAligned(QLabel* label, int right, int top)
{
    label->adjustSize();
    label->move(right - label->width(), top);
}

void placeAfterCaption(QLabel* caption, QLabel* value, int limit)
{
    caption->adjustSize();
    // right() is the last pixel inside the caption, so + 4 leaves a gap of three pixels.
    const int left = caption->geometry().right() + 4;
    value->setGeometry(left, value->y(), std::max(0, limit - left), value->height());
}

} // namespace vantry
