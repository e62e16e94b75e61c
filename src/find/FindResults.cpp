/*
 * Keeps the matches of one search as list rows and paints each row as a small HTML document. The
 * view pulls further pages through canFetchMore and fetchMore, which emits moreWanted and waits
 * for appendMatches. Snippets take a separate path: takeMissingSnippets hands out ids and
 * setSnippets fills in the texts. matches_ and snippetState_ run in parallel, one state per row,
 * so both must change together.
 */
#include "find/FindResults.h"
#include "core/IssueDate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vantry {
namespace {

constexpr int Padding = 4;

// The style sheet goes in before setHtml, because a document applies its default style sheet only
// to HTML set afterwards. The width wraps the text to the row; a row without a width is wrapped at
// 400.
void layOut(QTextDocument& document, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // Matched words stand out in the palette's own colours, so a dark theme reads as well as a light one.
    const QColor markBack = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight);
    const QColor markText = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::HighlightedText);
    document.setDefaultFont(option.font);
    document.setDocumentMargin(Padding);
    document.setDefaultStyleSheet(QStringLiteral("b { background-color: %1; color: %2; } .place { color: %3; }")
                                      .arg(markBack.name(), markText.name(),
                                           palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText).name()));
    document.setHtml(index.data(FindResultsModel::HtmlRole).toString());
    document.setTextWidth(option.rect.width() > 0 ? option.rect.width() : 400);
}

} // namespace

// Rows that come without a snippet start as Missing and are asked for once in view. fetching_ is
// cleared because a page request of the previous search may have gone unanswered, which would
// block paging here.
void FindResultsModel::setMatches(int total, const QList<TextMatch>& first)
{
    beginResetModel();
    matches_ = first;
    snippetState_.clear();
    for (const TextMatch& m : first)
        snippetState_.append(m.snippet.isEmpty() ? Snippet::Missing : Snippet::There);
    total_ = total;
    fetching_ = false;
    endResetModel();
}

// With 50 rows present only a page at offset 50 fits; 50 more become rows 50 to 99.
void FindResultsModel::appendMatches(int offset, const QList<TextMatch>& more)
{
    fetching_ = false;
    if (offset != matches_.size() || more.isEmpty()) {
        // An empty page at the right offset lowers total_ to the rows held, so canFetchMore turns
        // false and the view stops asking.
        if (offset == matches_.size())
            total_ = int(matches_.size()); // the index holds fewer than it counted
        return;
    }
    beginInsertRows({}, int(matches_.size()), int(matches_.size() + more.size() - 1));
    matches_.append(more);
    snippetState_.insert(snippetState_.size(), more.size(), Snippet::Missing);
    endInsertRows();
}

// Matches by article id, not by row, so an answer may come after the list has grown.
void FindResultsModel::setSnippets(const QHash<qint32, QString>& snippets)
{
    for (int row = 0; row < matches_.size(); ++row) {
        const auto found = snippets.constFind(matches_[row].articleId);
        if (found == snippets.constEnd() || snippetState_[row] == Snippet::There)
            continue;
        matches_[row].snippet = *found;
        snippetState_[row] = Snippet::There;
        emit dataChanged(index(row), index(row));
    }
}

// Marks the rows Asked as it collects them, so scrolling past them again requests nothing. With 50
// rows, the first 12 filled, a call for 8 to 14 returns the ids of rows 12, 13 and 14.
QList<qint32> FindResultsModel::takeMissingSnippets(int first, int last)
{
    QList<qint32> ids;
    for (int row = std::max(0, first); row <= last && row < matches_.size(); ++row) {
        if (snippetState_[row] != Snippet::Missing)
            continue;
        snippetState_[row] = Snippet::Asked;
        ids.append(matches_[row].articleId);
    }
    return ids;
}

int FindResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(matches_.size()); }

bool FindResultsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !fetching_ && matches_.size() < total_;
}

void FindResultsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Set before the signal, so a view that asks again is refused until an answer or a new search
    // clears it.
    fetching_ = true;
    emit moreWanted(int(matches_.size()));
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= matches_.size())
        return {};
    const TextMatch& m = matches_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // One arg() call: a % in a title or a text stays as it is.
        return QStringLiteral("%1. %2; %3: %4")
            .arg(QString::number(index.row() + 1), m.title, matchPlace(m), snippetPlain(m.snippet));
    // Title and place are plain text and are escaped here; snippetHtml's result goes in as markup,
    // its bold words coloured by layOut's rule for b.
    case HtmlRole:
        return QStringLiteral("<div style=\"font-weight:600\">%1</div><div class=\"place\">%2</div><div>%3</div>")
            .arg(m.title.toHtmlEscaped(), matchPlace(m).toHtmlEscaped(),
                 snippetState_[index.row()] == Snippet::There ? snippetHtml(m.snippet) : QStringLiteral("…"));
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
    context.palette.setColor(QPalette::Text, option.palette.color((option.state & QStyle::State_Selected)
                                                                      ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    // The document draws from its own origin, so the painter moves to the row's corner and the
    // clip moves back: a row at (0, 200) is clipped from (0, 0).
    painter->translate(option.rect.topLeft());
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
    // Rounded up, so a height of 75.2 gives 76 and the last line is not cut.
    return QSize(int(document.idealWidth()), int(std::ceil(document.size().height())));
}

} // namespace vantry
