#pragma once
#include "fulltext/TextSearch.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace vantry {

// The ranked matches of one search, best first.
class FindResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What the delegate draws: title, type and issue, snippet with the matched words in bold.
    static constexpr int HtmlRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    void setMatches(const QList<TextMatch>& matches);
    const TextMatch& matchAt(int row) const { return matches_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<TextMatch> matches_;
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
