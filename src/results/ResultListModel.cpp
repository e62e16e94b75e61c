/*
 * Feeds the article list to a table view in one of two modes. Unsorted, cells are read one by one
 * from the open query; sorted, order_ holds an article id and list position for each row, and the
 * rows' fields are fetched from the database in cached blocks. Type-ahead searches one column's
 * packed texts, which are kept in the query's own order so that they stay valid when the sorting
 * changes. Those texts can be read on a worker thread beforehand, and a new query result drops
 * everything.
 */
#include "results/ResultListModel.h"
#include "core/IssueDate.h"
#include "data/Connection.h"
#include "data/FieldNames.h"
#include "data/Query.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace vantry {
namespace {

// With 64 blocks of 64 rows, at most 4,096 sorted rows are held at once.
constexpr int BlockRows = 64;
constexpr int KeptBlocks = 64;

const char* const Headers[ListColumnCount] = {"Issue", "Month and Year", "Page", "Type", "Title", "Authors"};

qint64 integerOf(const QVariant& value) { return value.toLongLong(); }

// Byte arrays are decoded as UTF-8 here, since QVariant's own conversion is not relied on for
// them.
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
}

} // namespace

QString listCellText(const ListRow& row, int column, const AuthorList& authors)
{
    switch (column) {
    case IssueColumn: return QString::number(row.issue);
    case MonthYearColumn: return issueMonthYear(row.issue);
    case PageColumn:
        // A "Disk" row holds the file's size where others hold the page.
        return row.type == QLatin1String("Disk") ? QStringLiteral("%1 KB").arg(row.page) : QString::number(row.page);
    case TypeColumn: return row.type;
    case TitleColumn: return row.title;
    case AuthorsColumn: {
        QStringList names;
        for (qint64 id : row.authors) {
            if (id <= 0)
                break; // the first empty slot ends the list, as in the main window
            // An id past the end of the directory is left out but does not end the list, unlike an
            // empty slot: with 50 authors, ids 3, 99, 7 show the names of 3 and 7.
            if (id <= authors.size())
                names.append(authorNameOf(authors, id));
        }
        return names.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

ResultListModel::ResultListModel(Query* articles, const AuthorList& authors, QObject* parent)
    : QAbstractTableModel(parent), articles_(articles), authors_(authors)
{
    // A new list in the main window: back to its order, nothing read yet.
    connect(articles_, &Query::resultChanged, this, [this] {
        beginResetModel();
        // Waits for the worker to end, because the texts it is reading belong to the list being
        // replaced.
        stopReadingAhead();
        order_.clear();
        blocks_.clear();
        texts_.clear();
        textsColumn_ = -1;
        sortColumn_ = -1;
        sortOrder_ = Qt::AscendingOrder;
        endResetModel();
    });
}

int ResultListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !articles_->isOpen())
        return 0;
    // Once sorted, the rows are the entries of order_, so the count agrees with what sortedBlock()
    // can index.
    return sortColumn_ < 0 ? articles_->rowCount() : int(order_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ListColumnCount; }

// The result is complete only when sorted; otherwise just the fields that `column` needs are
// filled, and the rest keep their defaults.
ListRow ResultListModel::rowAt(int row, int column) const
{
    if (sortColumn_ >= 0)
        return sortedBlock(row / BlockRows).at(size_t(row % BlockRows));
    // Only the fields the cell shows: a screen asks for every cell of its rows.
    ListRow out;
    switch (column) {
    case IssueColumn:
    case MonthYearColumn: out.issue = integerOf(articles_->valueAt(row, field::Issue)); break;
    case PageColumn:
        out.page = integerOf(articles_->valueAt(row, field::PageNumber));
        out.type = textOf(articles_->valueAt(row, field::ArticleType));
        break;
    case TypeColumn: out.type = textOf(articles_->valueAt(row, field::ArticleType)); break;
    case TitleColumn: out.title = textOf(articles_->valueAt(row, field::Title)); break;
    case AuthorsColumn:
        for (int k = 0; k < 3; ++k)
            out.authors[k] = integerOf(articles_->valueAt(row, field::author(k)));
        break;
    default: break;
    }
    return out;
}

// Returns the block's rows, reading them on first use. The reference points into the cache, so it
// must not be kept across a later call, which may evict the block.
const std::vector<ListRow>& ResultListModel::sortedBlock(int block) const
{
    if (auto it = blocks_.find(block); it != blocks_.end())
        return it->second;
    // Row 130 lies in block 2 at offset 2. With 150 rows in all, that block covers 128 to 149 and
    // the statement gets 22 marks.
    const size_t first = size_t(block) * BlockRows;
    const size_t end = std::min(order_.size(), first + BlockRows);
    QStringList marks;
    for (size_t i = first; i < end; ++i)
        marks.append(QStringLiteral("?"));
    Connection& connection = *Connection::forDirectory(articles_->databaseDir());
    Statement read = connection.prepare(QStringLiteral("SELECT \"%1\", \"%2\", \"%3\", \"%4\", \"%5\", \"%6\", \"%7\", \"%8\""
                                                       " FROM ARTICLE WHERE \"%1\" IN (%9)")
                                            .arg(field::ArticleId, field::Issue, field::PageNumber, field::ArticleType,
                                                 field::Title, field::Author1, field::Author2, field::Author3)
                                            .arg(marks.join(QLatin1Char(','))));
    for (size_t i = first; i < end; ++i)
        read.bind(int(i - first + 1), order_[i].articleId);
    // IN returns the articles in no promised order, so they are gathered by id and then laid out
    // in the order of order_. An id that returned no row still gets a default ListRow, which keeps
    // the offsets right.
    QHash<qint64, ListRow> byId;
    while (read.step(QStringLiteral("Reading the list"))) {
        ListRow row;
        row.articleId = read.integer(0);
        row.issue = read.integer(1);
        row.page = read.integer(2);
        row.type = read.text(3);
        row.title = read.text(4);
        for (int k = 0; k < 3; ++k)
            row.authors[k] = read.integer(5 + k);
        byId.insert(row.articleId, row);
    }
    std::vector<ListRow> rows;
    rows.reserve(end - first);
    for (size_t i = first; i < end; ++i)
        rows.push_back(byId.value(order_[i].articleId));
    if (int(blocks_.size()) >= KeptBlocks) {
        // Keep the blocks nearest the one asked for: the view scrolls from there.
        auto farthest = blocks_.begin();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (std::abs(it->first - block) > std::abs(farthest->first - block))
                farthest = it;
        // Evicting before the new block goes in means that the block just read cannot be the one
        // dropped. With blocks 0 to 63 kept and 70 asked for, block 0 goes.
        blocks_.erase(farthest);
    }
    return blocks_.emplace(block, std::move(rows)).first->second;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Answered before any row is read, as alignment depends on the column alone.
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == IssueColumn || index.column() == PageColumn;
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    try {
        return listCellText(rowAt(index.row(), index.column()), index.column(), authors_);
    } catch (...) {
        return {}; // a row that cannot be read shows empty; choosing it reports the failure
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ListColumnCount)
        return QString::fromLatin1(Headers[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const
{
    // Rows are dragged out as citations.
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

namespace {

// Every row's text of `column`, in the main window's order (a row's place in it).
ListTexts readColumnTexts(Connection& connection, const RunStatement& list, int column, const AuthorList& authors,
                          int expectedRows)
{
    Statement read = connection.prepare(list.sql);
    list.values.bindTo(read);
    int fields[7];
    const QString names[7] = {field::Issue,   field::PageNumber, field::ArticleType, field::Title,
                              field::Author1, field::Author2,    field::Author3};
    // Fields are located by name, ignoring case, because the statement's column order is not fixed
    // here. A missing one stays -1 and reads as 0 or an empty text; if a name occurs twice, the
    // last one counts.
    for (int k = 0; k < 7; ++k) {
        fields[k] = -1;
        for (int c = 0; c < read.columnCount(); ++c)
            if (read.columnName(c).compare(names[k], Qt::CaseInsensitive) == 0)
                fields[k] = c;
    }
    const auto integer = [&](int k) { return fields[k] < 0 ? 0 : read.integer(fields[k]); };
    const auto text = [&](int k) { return fields[k] < 0 ? QString() : read.text(fields[k]); };
    ListTexts texts;
    texts.reserve(size_t(std::max(0, expectedRows)));
    while (read.step(QStringLiteral("Reading the list"))) {
        ListRow row;
        switch (column) {
        case IssueColumn:
        case MonthYearColumn: row.issue = integer(0); break;
        case PageColumn:
            row.page = integer(1);
            row.type = text(2);
            break;
        case TypeColumn: row.type = text(2); break;
        case TitleColumn: row.title = text(3); break;
        case AuthorsColumn:
            for (int k = 0; k < 3; ++k)
                row.authors[k] = integer(4 + k);
            break;
        default: break;
        }
        // Built by the same function as the visible cell, so typing matches what the user sees,
        // such as "12 KB" for a Disk row's page.
        texts.append(listCellText(row, column, authors));
    }
    return texts;
}

} // namespace

// The worker is told to stop first; destroying the future alone would wait for its whole read.
ResultListModel::~ResultListModel() { stopReadingAhead(); }

RunStatement ResultListModel::listTextsStatement() const
{
    RunStatement list = articles_->runStatement();
    // Every column of the list read, as the main window reads it: with fewer, the
    // engine may read them from an index, in another order.
    list.sql = QStringLiteral("SELECT L.* FROM (\n%1\n) AS L").arg(list.sql);
    return list;
}

void ResultListModel::stopReadingAhead() const
{
    if (!ahead_)
        return;
    // The flag must be raised before get(), which blocks until the worker has returned.
    ahead_->stop->store(true);
    try {
        ahead_->texts.get();
    } catch (...) {
        // Stopped, or failed: the next key reads again and reports it.
    }
    ahead_.reset();
}

// Prepares the sorted column, or the title when unsorted. Does nothing if that column's texts are
// already held or being read; a read of another column is stopped first.
void ResultListModel::readTypeAheadTextsAhead()
{
    const int column = sortColumn_ >= 0 ? sortColumn_ : TitleColumn;
    if (!articles_->isOpen() || textsColumn_ == column || (ahead_ && ahead_->column == column))
        return;
    stopReadingAhead();
    auto ahead = std::make_unique<TextsAhead>();
    ahead->column = column;
    // Shared with the worker, so the flag lives as long as either side uses it.
    ahead->stop = std::make_shared<std::atomic_bool>(false);
    // The names are copied: the thread must not read what the main window may change.
    ahead->texts = std::async(std::launch::async, [dir = articles_->databaseDir(), sql = listTextsStatement(), column,
                                                   authors = column == AuthorsColumn ? authors_ : AuthorList(),
                                                   rows = articles_->rowCount(), stop = ahead->stop] {
        // The worker opens a connection of its own instead of using the one forDirectory() hands
        // to this model's other reads.
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        connection->stopWhen([stop] { return stop->load(); });
        return readColumnTexts(*connection, sql, column, authors, rows);
    });
    ahead_ = std::move(ahead);
}

void ResultListModel::readListTexts(int column) const
{
    texts_.clear();
    // Marked as not held until a read succeeds: if one throws, the next key must not search the
    // emptied texts.
    textsColumn_ = -1;
    if (ahead_ && ahead_->column == column) {
        // Read ahead: wait for the rest of it, then it is this list's.
        std::unique_ptr<TextsAhead> ahead = std::move(ahead_);
        texts_ = ahead->texts.get();
        textsColumn_ = column;
        return;
    }
    stopReadingAhead();
    if (!articles_->isOpen())
        return;
    texts_ = readColumnTexts(*Connection::forDirectory(articles_->databaseDir()), listTextsStatement(), column, authors_,
                             articles_->rowCount());
    textsColumn_ = column;
}

// Searches from row `from` itself, wrapping past the end: with 10 rows and from 8 it tries 8, 9,
// then 0 to 7. Returns -1 when nothing matches.
int ResultListModel::rowStartingWith(const QString& text, int column, int from) const
{
    const int rows = rowCount();
    if (rows == 0 || text.isEmpty() || column < 0 || column >= ListColumnCount)
        return -1;
    if (textsColumn_ != column)
        readListTexts(column);
    if (texts_.rows() != size_t(rows))
        return -1; // the list changed under the read; the next list reads again
    const QString folded = ListTexts::fold(text);
    from = std::clamp(from, 0, rows - 1);
    const char16_t first = folded.front().unicode();
    for (int i = 0; i < rows; ++i) {
        const int row = from + i < rows ? from + i : from + i - rows;
        // The texts lie in list order, so a sorted row is first mapped to its position there.
        const size_t position = sortColumn_ < 0 ? size_t(row) : size_t(order_[size_t(row)].position);
        if (texts_.firstUnit(position) != first)
            continue;
        bool whole = true;
        if (!texts_.startsWith(position, folded, whole))
            continue;
        // A typed text of 20 units has only its first 16 compared above, so the full cell text
        // decides.
        if (whole || ListTexts::fold(data(index(row, column)).toString()).startsWith(folded))
            return row;
    }
    return -1;
}

void ResultListModel::sort(int column, Qt::SortOrder order)
{
    sortWithProgress(column, order, {});
}

// Returns false only when cancelled, leaving the model as it was; other failures reach the caller.
// A column of -1, or one past the last, restores the query's order.
bool ResultListModel::sortWithProgress(int column, Qt::SortOrder order, const WorkProgress& progress)
{
    if (column >= ListColumnCount)
        column = -1;
    // Without a sort column the direction has no meaning, so a differing `order` alone causes no
    // reset.
    if (column == sortColumn_ && (column < 0 || order == sortOrder_))
        return true;
    // The new order is read completely before the reset begins, so the view keeps its rows until
    // the replacement is ready. The type-ahead texts are kept, as they do not depend on the
    // sorting.
    std::vector<ListEntry> entries;
    if (column >= 0 && articles_->isOpen()) {
        try {
            entries = readSortedOrder(*Connection::forDirectory(articles_->databaseDir()), ListSource::of(*articles_), column,
                                      order, authors_, articles_->rowCount(), progress);
        } catch (const WorkCancelled&) {
            return false;
        }
    }
    beginResetModel();
    order_ = std::move(entries);
    blocks_.clear();
    sortColumn_ = column;
    sortOrder_ = order;
    endResetModel();
    return true;
}

// Turns a shown row into its place in the query's order, or -1 when out of range;
// rowOfListPosition() is the inverse.
int ResultListModel::listPosition(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return sortColumn_ < 0 ? row : order_[size_t(row)].position;
}

int ResultListModel::rowOfListPosition(int position) const
{
    if (position < 0 || position >= rowCount())
        return -1;
    if (sortColumn_ < 0)
        return position;
    // order_ is arranged by shown row, so finding a position takes a scan of up to the whole list.
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i].position == position)
            return int(i);
    return -1;
}

} // namespace vantry
