#pragma once
#include "data/AuthorDirectory.h"
#include "results/ListTexts.h"
#include "results/ResultOrder.h"

#include <QAbstractTableModel>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <vector>

namespace vantry {

class Query;

// What the list shows of one article.
struct ListRow {
    qint64 articleId = 0;
    qint64 issue = 0;
    qint64 page = 0;
    QString type;
    QString title;
    qint64 authors[3] = {};
};

// The shown text of one cell; the authors by name, in the article's order.
QString listCellText(const ListRow& row, int column, const AuthorList& authors);

// Every article of the main window's article query, one a row. In the query's own
// order the rows are the query's, read as they are shown; sorted, the model keeps
// only each row's place and id, and reads the articles shown a block at a time.
class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ResultListModel(Query* articles, const AuthorList& authors, QObject* parent = nullptr);
    // The model keeps a reference to the authors: a temporary would dangle.
    ResultListModel(Query* articles, AuthorList&& authors, QObject* parent = nullptr) = delete;
    ~ResultListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A column below 0 goes back to the main window's order. Raises Error when the
    // engine fails; the order shown is then unchanged.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // As sort, telling `progress` of the work done (see readSortedOrder); false
    // when it stopped the sort, which leaves the order shown unchanged.
    bool sortWithProgress(int column, Qt::SortOrder order, const WorkProgress& progress);

    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // The row's place in the main window's list, and back; -1 when there is none.
    int listPosition(int row) const;
    int rowOfListPosition(int position) const;

    // Type-ahead: the first row from `from` on, going round past the end, whose text
    // in `column` starts with `text`, letter case aside; -1 when none does. The rows
    // are taken in the order shown, whatever it is. The column's texts are read
    // once per list (at the first call for a column) and kept, a few bytes a row.
    // Raises Error when the engine fails.
    int rowStartingWith(const QString& text, int column, int from) const;
    // Starts reading the texts type-ahead searches now (the sorted column's, else the
    // titles), on a thread and a connection of their own, so that the first key
    // finds them read; a new list or another column stops it.
    void readTypeAheadTextsAhead();

private:
    ListRow rowAt(int row, int column) const;
    void readListTexts(int column) const;
    RunStatement listTextsStatement() const;
    void stopReadingAhead() const;
    const std::vector<ListRow>& sortedBlock(int block) const;

    Query* articles_;
    const AuthorList& authors_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<ListEntry> order_; // empty in the query's own order
    mutable std::map<int, std::vector<ListRow>> blocks_;
    mutable ListTexts texts_; // by list position
    mutable int textsColumn_ = -1;
    struct TextsAhead {
        int column = -1;
        std::shared_ptr<std::atomic_bool> stop;
        std::future<ListTexts> texts;
    };
    mutable std::unique_ptr<TextsAhead> ahead_;
};

} // namespace vantry
