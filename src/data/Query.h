#pragma once
#include "core/ArticleQuery.h"
#include "data/ArticleStatement.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantry {

class Connection;
class ResultSet;

// A statement of text lines over the tables of one database directory, with a
// current row. The row count is known from the moment the query opens; rows are
// read as they are shown.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setDatabaseDir(const QString& dir);
    QString databaseDir() const { return databaseDir_; }

    // The statement. Changing it closes the query.
    const QStringList& sql() const { return sql_; }
    void addSql(const QString& line);
    void setSql(const QStringList& lines);

    // Runs the statement and stands on its first row; raises Error on failure.
    void open();
    // Sets the statement and opens it: listeners hear once of the new result, not
    // of the close before it; of the close only when the open fails.
    void openWith(const QStringList& lines);
    // Opens on the article query `query`: sql() then answers the statement as shown,
    // and open() opens the same query again. Find's ranked matches open on the
    // ARTICLE rows of their ids in that order.
    void openQuery(const ArticleQuery& query);
    // The same without opening: the query is closed.
    void setQuery(const ArticleQuery& query);
    // The value the statement was made from; none for a statement given as text.
    const std::optional<ArticleQuery>& articleQuery() const { return query_; }
    // The statement the engine runs for the query, with its values (for views that
    // read the whole result their own way).
    const RunStatement& runStatement() const { return run_; }
    bool isRanked() const { return query_ && query_->kind == ArticleQuery::Kind::Ranked; }
    const std::vector<qint64>* rankedIds() const { return isRanked() ? &query_->rankedIds : nullptr; }
    // Closing a closed query does nothing.
    void close();
    bool isOpen() const { return result_ != nullptr; }

    // Moving past either end stays on the end row. Each raises Error when the
    // engine fails while reading.
    void first();
    void prior();
    void next();
    void last();
    // Stands on row `index` (0-based, kept inside the result), as if walked there.
    void moveToRow(int index);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }

    int rowCount() const;
    // 0-based index of the current row; -1 when there is none.
    int currentIndex() const;

    // Fields of the current row by name, without regard to case. An empty
    // result or an empty field reads as 0 or the empty text.
    bool hasField(const QString& name) const;
    QVariant fieldValue(const QString& name) const;
    std::int32_t fieldInt(const QString& name) const;
    QString fieldText(const QString& name) const;
    QByteArray fieldBytes(const QString& name) const;
    QStringList fieldNames() const;

    // A field of any row, for views that show the whole result.
    QVariant valueAt(int row, const QString& name) const;
    // For views that jump anywhere in the result: readies far rows off this thread.
    void readKeysAhead();

    // What the last open of an article query took its count and rows from, told by
    // the query's value alone; and whether far rows are read by a keyed seek.
    struct Shortcuts {
        bool keptCount = false;       // the whole list's count, kept from its last open
        bool storedCount = false;     // the counts stored per type and issue
        bool keywordPostings = false; // the keyword postings
    };
    const Shortcuts& shortcuts() const { return shortcuts_; }
    bool seeksByKey() const;

    // For tests: how the statements are worded (the shown lines, the blank between the
    // clauses of the statement that runs). No shortcut may depend on either.
    struct Wording {
        std::function<QStringList(const QStringList&)> shown;
        QString blank = QStringLiteral("\n");
    };
    void setWording(Wording wording) { wording_ = std::move(wording); }

signals:
    // Once per move, open and close, after the row and both ends are settled.
    void currentRowChanged();
    void resultChanged(); // opened or closed

private:
    void openStatement();
    void moveTo(int index);
    int columnOf(const QString& name) const;

    QString databaseDir_ = QStringLiteral(".");
    QStringList sql_;
    std::optional<ArticleQuery> query_;
    Wording wording_;
    RunStatement run_;
    Shortcuts shortcuts_;
    std::shared_ptr<Connection> connection_;
    std::optional<ArticleTableFacts> facts_; // of connection_'s tables, which never change while it lives
    std::unique_ptr<ResultSet> result_;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
};

// 1-based position of the query's current row; 0 when it cannot be told. Never fails.
std::int32_t recordPosition(const Query* query) noexcept;

} // namespace vantry
