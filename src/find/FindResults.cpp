/*
 * Holds the matches of one search as a list model and paints each as a small rich text document.
 * setFirst() starts a new list, setRanked() extends or replaces it with the full order, and
 * setDetails() fills in rows that takeMissing() handed out to be fetched. Rows are ids only;
 * titles and snippets sit beside them keyed by article id, so they outlive a change of order.
 * data() turns them into HTML, which the delegate lays out with colours from the row's palette.
 */
#include "find/FindResults.h"
#include "find/FindColours.h"
#include "core/IssueDate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vantry {
namespace {

// Shared by layOut() and sizeHint(): with different margins the painted text would no longer fit
// the measured row.
constexpr int Padding = 4;

void layOut(QTextDocument& document, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // Matched words stand out in the palette's own colours, so a dark theme reads as well as a light one.
    const FindRowColours colours = findRowColours(palette, selected);
    document.setDefaultFont(option.font);
    document.setDocumentMargin(Padding);
    // Must be set before setHtml(), since a default style sheet applies only to HTML set after it.
    // The selectors match the bold words and the "place" class in the HTML from data().
    document.setDefaultStyleSheet(QStringLiteral("b { background-color: %1; color: %2; } .place { color: %3; }")
                                      .arg(colours.markBack.name(), colours.markText.name(), colours.place.name()));
    document.setHtml(index.data(FindResultsModel::HtmlRole).toString());
    document.setTextWidth(option.rect.width() > 0 ? option.rect.width() : 400);
}

} // namespace

void FindResultsModel::setFirst(const QList<TextMatch>& first)
{
    beginResetModel();
    auto ids = std::make_shared<std::vector<qint32>>();
    details_.clear();
    snipped_.clear();
    // An answer to an older search may never arrive, and an id left here would be skipped by
    // takeMissing() for good.
    asked_.clear();
    for (const TextMatch& m : first) {
        ids->push_back(m.articleId);
        details_.insert(m.articleId, m);
        if (!m.snippet.isEmpty())
            snipped_.insert(m.articleId);
    }
    ids_ = std::move(ids);
    // Until setRanked() is called again there is no full list, and ranked() returns null.
    ranked_.reset();
    endResetModel();
}

// Needs a non-null list. If the rows shown are its beginning, the rest is appended, which keeps
// selection and scroll position: with 7, 2, 9 shown and 7, 2, 9, 4 ranked, only row 3 is inserted.
// Any other order resets the model.
void FindResultsModel::setRanked(RankedIds ranked)
{
    const std::vector<qint32>& all = *ranked;
    const size_t shown = ids_->size();
    if (shown <= all.size() && std::equal(ids_->begin(), ids_->end(), all.begin())) {
        ranked_ = ranked;
        if (all.size() > shown) {
            // Announced before ids_ changes, because rowCount() reads ids_ and views expect the
            // old count until the insertion is under way.
            beginInsertRows({}, int(shown), int(all.size() - 1));
            ids_ = std::move(ranked);
            endInsertRows();
        }
        return;
    }
    // Not the first page's order: the list is the ranked one.
    beginResetModel();
    ids_ = ranked;
    ranked_ = std::move(ranked);
    // The recorded row numbers belong to the old order. details_ and snipped_ stay, so articles
    // already fetched show at their new rows at once.
    asked_.clear();
    endResetModel();
}

void FindResultsModel::setDetails(const QList<TextMatch>& rows)
{
    for (const TextMatch& m : rows) {
        details_.insert(m.articleId, m);
        snipped_.insert(m.articleId);
        // take() gives 0 for an id that is not waiting, and the list may have changed since the
        // request, so the id at that row is compared before the row is announced as changed.
        const int row = asked_.take(m.articleId);
        if (row < rowCount() && idAt(row) == m.articleId)
            emit dataChanged(index(row), index(row));
    }
}

QList<qint32> FindResultsModel::takeMissing(int first, int last)
{
    QList<qint32> ids;
    // The range may reach past either end: rows 3 to 6 of a five-row list give rows 3 and 4.
    for (int row = std::max(0, first); row <= last && row < rowCount(); ++row) {
        const qint32 id = idAt(row);
        if (snipped_.contains(id) || asked_.contains(id))
            continue;
        asked_.insert(id, row);
        ids.append(id);
    }
    return ids;
}

std::optional<TextMatch> FindResultsModel::matchAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const auto found = details_.constFind(idAt(row));
    // A title alone is not enough; the match counts as there only once its snippet has been made.
    if (found == details_.cend() || !snipped_.contains(found->articleId))
        return std::nullopt;
    return *found;
}

int FindResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_->size()); }

QVariant FindResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto found = details_.constFind(idAt(index.row()));
    const bool known = found != details_.cend();
    const TextMatch m = known ? *found : TextMatch{};
    const QString snippet = snipped_.contains(m.articleId) ? m.snippet : QStringLiteral("…");
    const QString pages = pageHitsText(m.pages);
    QString place = pages.isEmpty() ? matchPlace(m) : matchPlace(m) + QStringLiteral(" · ") + pages;
    if (!m.shared.isEmpty())
        place += QStringLiteral(" · shares ") + m.shared.join(QStringLiteral(", "));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (!known)
            return QStringLiteral("%1. …").arg(index.row() + 1);
        // One arg() call: a % in a title or a text stays as it is.
        return QStringLiteral("%1. %2; %3: %4")
            .arg(QString::number(index.row() + 1), m.title, place, snippetPlain(snippet));
    case HtmlRole:
        // The marked title and the snippet go in as they are and must already be HTML, while the
        // plain title and the place are escaped here.
        return QStringLiteral("<div style=\"font-weight:600\">%1</div><div class=\"place\">%2</div><div>%3</div>")
            .arg(m.markedTitle.isEmpty() ? m.title.toHtmlEscaped() : m.markedTitle,
                 known ? place.toHtmlEscaped() : QString(), snippet);
    default: return {};
    }
}

QString matchPlace(const TextMatch& match)
{
    return QStringLiteral("%1, issue %2, %3").arg(match.type, QString::number(match.issue), issueMonthYear(match.issue));
}

void FindResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear(); // the frame, selection and focus only; the text comes below
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextDocument document;
    layOut(document, option, index);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    // Text without a colour of its own, such as the title, is drawn in the palette's Text role, so
    // a selected row needs the highlighted text colour there.
    context.palette.setColor(QPalette::Text, option.palette.color((option.state & QStyle::State_Selected)
                                                                      ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->translate(option.rect.topLeft());
    // The document draws from 0,0, so the painter is moved first and the clip is given in moved
    // coordinates: a row at 0,240 sized 500 by 80 clips to 0,0,500,80. Longer snippets are cut off
    // there instead of running into the next row.
    painter->setClipRect(option.rect.translated(-option.rect.topLeft()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize FindResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every row as tall as a title, a place and two lines of snippet: the list
    // lays out only the rows it shows, and a snippet arriving moves nothing.
    QTextDocument document;
    document.setDefaultFont(option.font);
    document.setDocumentMargin(Padding);
    document.setHtml(QStringLiteral("<div style=\"font-weight:600\">X</div><div>X</div><div>X<br>X</div>"));
    Q_UNUSED(index);
    return QSize(int(document.idealWidth()), int(std::ceil(document.size().height())));
}

} // namespace vantry
