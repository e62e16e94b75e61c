#pragma once
#include "find/SearchWorker.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>

namespace vantry {

// The ranked matches of one search, best first: the first page as it comes,
// then every match, so that End and the scroll bar reach the last. A row's
// title and snippet come when it is in view.
class FindResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What the delegate draws: title, type and issue, snippet with the matched words in bold.
    static constexpr int HtmlRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    // The first page, best first (their details with it).
    void setFirst(const QList<TextMatch>& first);
    // Every match, best first; rows already there that differ are replaced.
    void setRanked(RankedIds ranked);
    void setDetails(const QList<TextMatch>& rows);
    // The article ids among rows first..last whose details are neither there nor asked for; now asked for.
    QList<qint32> takeMissing(int first, int last);
    qint32 idAt(int row) const { return ids_->at(size_t(row)); }
    // The row's title, place and pages, once they are there.
    std::optional<TextMatch> matchAt(int row) const;
    RankedIds ranked() const { return ranked_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    RankedIds ids_ = std::make_shared<const std::vector<qint32>>();
    RankedIds ranked_; // ids_ once every match is known
    QHash<qint32, TextMatch> details_;
    QSet<qint32> snipped_; // their snippets made (an article without text has an empty one)
    QHash<qint32, int> asked_; // id -> row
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
