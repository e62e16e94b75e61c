/*
 * Words a match's pages for display, and writes the list of page starts as one string and reads it
 * back, checking it on the way.
 */
#include "fulltext/MatchPages.h"

#include <QStringList>

namespace vantry {
namespace {
constexpr int ListedPages = 8;
}

QString pageHitsText(const PageHits& hits)
{
    if (hits.pages.isEmpty())
        return {};
    QStringList pages;
    for (int page : hits.pages.mid(0, ListedPages))
        pages.append(QString::number(page));
    // Eight pages are listed in full; a ninth brings the ellipsis, while the hit count is never
    // cut.
    const QString more = hits.pages.size() > ListedPages ? QStringLiteral(", …") : QString();
    return QStringLiteral("%1 %2%3 · %4")
        .arg(hits.pages.size() == 1 ? QStringLiteral("p.") : QStringLiteral("pp."), pages.join(QStringLiteral(", ")), more,
             hits.hits == 1 ? QStringLiteral("1 hit") : QStringLiteral("%1 hits").arg(hits.hits));
}

QString pageStartsValue(const QList<qsizetype>& starts)
{
    QStringList numbers;
    for (qsizetype start : starts)
        numbers.append(QString::number(start));
    return numbers.join(QLatin1Char(' '));
}

QList<qsizetype> pageStartsOf(const QString& value)
{
    QList<qsizetype> starts;
    for (const QString& number : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qsizetype start = number.toLongLong(&ok);
        // Equal neighbours pass, so "0 1523 1523" is read whole, but "0 1523 900" steps back and
        // gives an empty list.
        if (!ok || start < 0 || (!starts.isEmpty() && start < starts.last()))
            return {}; // not this program's value: no pages rather than wrong ones
        starts.append(start);
    }
    return starts;
}

} // namespace vantry
