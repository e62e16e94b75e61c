#include "widgets/WindowPlacement.h"
#include "widgets/ScreenFit.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace vantry {

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QMargins margins = expectedFrame(window);
    QRect frame = window->geometry().marginsAdded(margins);
    frame.moveCenter(screen->availableGeometry().center());
    // A window larger than the screen keeps its title bar on it.
    const QPoint corner = fittedInside(frame, screen->availableGeometry()).topLeft();
    window->setGeometry(QRect(corner + QPoint(margins.left(), margins.top()), window->size()));
}

void setOuterSizeAndCentre(QWidget* window, QSize outer)
{
    const QMargins margins = expectedFrame(window);
    // Capped to the screen now, so that a hidden window is shown at the size it keeps.
    if (const QScreen* screen = window->screen())
        outer = outer.boundedTo(screen->availableGeometry().size());
    window->resize(outer.shrunkBy(margins).expandedTo(window->minimumSize()));
    centreOnScreen(window);
    fitInsideScreen(window);
}

namespace {

constexpr int Gap = 8;

qint64 areaOf(const QRect& r) { return r.isValid() ? qint64(r.width()) * r.height() : 0; }

qint64 coveredOf(const QRect& place, const QList<QRect>& parts)
{
    qint64 covered = 0;
    for (const QRect& part : parts)
        covered += areaOf(place.intersected(part));
    return covered;
}

int clampedTo(int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); }

// The window in the strip of the screen beyond one edge of `around`, shrunk to
// the strip, level with the anchor's top or left edge where the strip allows.
QRect inRoomBeyond(Qt::Edge edge, const QRect& around, const QRect& anchor, QSize wanted, const QRect& available)
{
    QRect strip = available;
    switch (edge) {
    case Qt::RightEdge: strip.setLeft(around.right() + 1 + Gap); break;
    case Qt::LeftEdge: strip.setRight(around.left() - 1 - Gap); break;
    case Qt::BottomEdge: strip.setTop(around.bottom() + 1 + Gap); break;
    case Qt::TopEdge: strip.setBottom(around.top() - 1 - Gap); break;
    }
    if (strip.width() <= 0 || strip.height() <= 0)
        return {};
    const QSize size = wanted.boundedTo(strip.size());
    QRect place(QPoint(), size);
    const bool sideways = edge == Qt::RightEdge || edge == Qt::LeftEdge;
    place.moveLeft(sideways ? (edge == Qt::RightEdge ? strip.left() : strip.right() + 1 - size.width())
                            : clampedTo(anchor.left(), strip.left(), strip.right() + 1 - size.width()));
    place.moveTop(sideways ? clampedTo(anchor.top(), strip.top(), strip.bottom() + 1 - size.height())
                           : (edge == Qt::BottomEdge ? strip.top() : strip.bottom() + 1 - size.height()));
    return place;
}

} // namespace

QRect placeBeside(const QRect& anchor, const QList<QRect>& keep, QSize wanted, QSize least, const QRect& available)
{
    wanted = wanted.boundedTo(available.size());
    least = least.boundedTo(wanted);
    QRect kept;
    for (const QRect& part : keep)
        kept |= part;
    const QRect shownAnchor = anchor.intersected(available);

    // Least of the parts to keep covered, then the most of the window shown (in
    // eighths, so that a few pixels more do not outweigh the order of the
    // sides), then the least of the anchor covered; the first of equals.
    using Score = std::tuple<qint64, qint64, qint64>;
    const qint64 whole = std::max<qint64>(1, areaOf(QRect(QPoint(), wanted)));
    QRect best;
    Score bestScore;
    const auto consider = [&](const QRect& place) {
        if (place.isEmpty() || place.width() < least.width() || place.height() < least.height())
            return;
        const Score score{coveredOf(place, keep), -(areaOf(place) * 8 / whole), coveredOf(place, {anchor})};
        if (best.isNull() || score < bestScore) {
            best = place;
            bestScore = score;
        }
    };
    const Qt::Edge edges[] = {Qt::RightEdge, Qt::LeftEdge, Qt::BottomEdge, Qt::TopEdge};
    for (Qt::Edge edge : edges)
        consider(inRoomBeyond(edge, shownAnchor, anchor, wanted, available));
    if (!best.isNull())
        return best; // beside: over none of the anchor

    // Over the anchor: clear of its parts to keep where the room allows, else
    // at the screen's edges and the anchor's, where they show the most of them.
    if (!kept.isNull())
        for (Qt::Edge edge : edges)
            consider(inRoomBeyond(edge, kept.intersected(available), anchor, wanted, available));
    for (const QSize size : {wanted, least}) {
        const int right = available.right() + 1 - size.width();
        const int bottom = available.bottom() + 1 - size.height();
        for (int x : {available.left(), right, anchor.right() + 1 + Gap, anchor.left() - Gap - size.width()})
            for (int y : {available.top(), bottom, anchor.bottom() + 1 + Gap, anchor.top() - Gap - size.height()})
                consider(QRect(QPoint(clampedTo(x, available.left(), right), clampedTo(y, available.top(), bottom)),
                               size));
    }
    return best;
}

void placeBesideWindow(QWidget* window, const QWidget* anchor, const QList<QRect>& keep)
{
    const QScreen* screen = anchor->screen();
    if (!screen)
        return;
    const QMargins margins = expectedFrame(window);
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize wanted = window->size() + frame;
    const bool fixed = window->minimumSize() == window->maximumSize();
    const QSize least = fixed ? wanted
                              : (window->size() / 2).expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize())
            + frame;
    const QRect outer = placeBeside(anchor->frameGeometry(), keep, wanted, least, screen->availableGeometry());
    window->setGeometry(outer.marginsRemoved(margins));
    // Its own frame is known only once shown: a larger one than guessed is fitted in then.
    keepInsideScreen(window);
}

} // namespace vantry
