#pragma once
#include "fulltext/TextSearch.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

namespace vantry {

// The ranked matches of one search, best first. Rows beyond the first page and
// the snippets come later, asked for as the list scrolls.
class FindResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What the delegate draws: title, type and issue, snippet with the matched words in bold.
    static constexpr int HtmlRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    // `total` matches in all, the first of them in `first`.
    void setMatches(int total, const QList<TextMatch>& first);
    // More rows, when they follow the ones there.
    void appendMatches(int offset, const QList<TextMatch>& more);
    void setSnippets(const QHash<qint32, QString>& snippets);
    // The article ids among rows first..last whose snippet is neither there nor asked for; now asked for.
    QList<qint32> takeMissingSnippets(int first, int last);
    const TextMatch& matchAt(int row) const { return matches_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The rows from `offset` on are wanted; appendMatches brings them.
    void moreWanted(int offset);

private:
    enum class Snippet : char { Missing, Asked, There };
    QList<TextMatch> matches_;
    QList<Snippet> snippetState_;
    int total_ = 0;
    bool fetching_ = false;
};

// Draws a match as rich text; the text itself was escaped when it was made.
class FindResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// "Article, issue 12, March 1996".
QString matchPlace(const TextMatch& match);

} // namespace vantry
