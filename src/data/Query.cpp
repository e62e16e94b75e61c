#include "data/Query.h"
#include "data/ArticleCountTable.h"
#include "data/ArticleStatement.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "data/KeywordSearchAnswer.h"
#include "data/ResultSet.h"
#include "data/FieldValues.h"
#include "platform/Error.h"

#include <limits>

namespace vantry {

std::int32_t toInt32(const QVariant& value)
{
    bool ok = false;
    qint64 n = value.toLongLong(&ok);
    if (!ok)
        return 0;
    // Out-of-range ids are kept out of range rather than wrapped into valid ones.
    if (n > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (n < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(n);
}

namespace {

RunStatement statementOfText(const QStringList& lines)
{
    QString sql = translateStatement(lines).trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return runStatementOfText(sql);
}

} // namespace

Query::Query(QObject* parent) : QObject(parent) {}

Query::~Query() = default;

void Query::setDatabaseDir(const QString& dir)
{
    if (dir == databaseDir_)
        return;
    close();
    databaseDir_ = dir;
    connection_.reset();
    facts_.reset();
}

void Query::addSql(const QString& line)
{
    close();
    query_.reset();
    sql_.append(line);
}

void Query::setSql(const QStringList& lines)
{
    close();
    query_.reset();
    sql_ = lines;
}

void Query::setQuery(const ArticleQuery& query)
{
    close();
    sql_ = wording_.shown ? wording_.shown(shownStatement(query)) : shownStatement(query);
    query_ = query;
}

void Query::openQuery(const ArticleQuery& query)
{
    sql_ = wording_.shown ? wording_.shown(shownStatement(query)) : shownStatement(query);
    query_ = query;
    open();
}

void Query::open()
{
    // Closed quietly: listeners hear of the new result once, not of the close
    // before it; of the close only when no result follows.
    const bool wasOpen = result_ != nullptr;
    result_.reset();
    current_ = -1;
    bof_ = eof_ = true;
    shortcuts_ = {};
    try {
        if (!connection_)
            connection_ = Connection::forDirectory(databaseDir_);
        if (isRanked()) {
            run_ = statementOfText(sql_);
            result_ = std::make_unique<ResultSet>(
                connection_, QStringLiteral("SELECT ARTICLE.* FROM ARTICLE"),
                KnownRows{QStringLiteral(R"(SELECT ARTICLE.* FROM ARTICLE WHERE ARTICLE."Article ID" = ?1)"), query_->rankedIds});
        } else {
            openStatement();
        }
    } catch (...) {
        if (wasOpen) {
            emit resultChanged();
            emit currentRowChanged();
        }
        throw;
    }
    current_ = result_->rowCount() > 0 ? 0 : -1;
    eof_ = result_->rowCount() == 0;
    emit resultChanged();
    emit currentRowChanged();
}

void Query::openStatement()
{
    if (!query_) {
        // A statement given as text: nothing is known of it, and no shortcut applies.
        run_ = statementOfText(sql_);
        result_ = std::make_unique<ResultSet>(connection_, run_);
        return;
    }
    // Read once a connection: its tables never change while it lives.
    const ArticleTableFacts table = facts_ ? *facts_ : articleTableFactsOf(*connection_);
    if (table.read)
        facts_ = table;
    run_ = runStatementOf(*query_, table, wording_.blank);
    RunStatement run = run_;
    if (query_->readsKeywords()) {
        // Answered from the collection's keyword postings when they can be.
        if (auto known = knownKeywordRows(*connection_, query_->criteria, table)) {
            shortcuts_.keywordPostings = true;
            result_ = std::make_unique<ResultSet>(connection_, run.sql, std::move(*known));
            return;
        }
    }
    // The count known without counting rows: the whole list's as kept from its last open
    // on this connection (its tables never change), or a type and issue's from the stored counts.
    const bool every = query_->isEveryArticle();
    std::optional<int> count;
    if (every)
        count = connection_->keptCount(run.sql);
    shortcuts_.keptCount = count.has_value();
    if (!count && query_->isTypeAndIssueOnly()) {
        if (const auto stored = storedArticleCount(*connection_, query_->criteria)) {
            count = int(std::min<qint64>(*stored, std::numeric_limits<int>::max()));
            shortcuts_.storedCount = true;
        }
    }
    const QString sql = run.sql;
    result_ = std::make_unique<ResultSet>(connection_, std::move(run), count);
    if (every)
        connection_->keepCount(sql, result_->rowCount());
}

bool Query::seeksByKey() const { return result_ && result_->seeksByKey(); }

void Query::openWith(const QStringList& lines)
{
    sql_ = lines;
    query_.reset();
    open();
}

void Query::close()
{
    if (!result_)
        return;
    result_.reset();
    current_ = -1;
    bof_ = eof_ = true;
    emit resultChanged();
    emit currentRowChanged();
}

void Query::moveTo(int index)
{
    if (!result_)
        throw Error(kind::Database, QStringLiteral("The query is not open"));
    const int count = result_->rowCount();
    if (count == 0) {
        bof_ = eof_ = true;
        return;
    }
    if (index < 0)
        index = 0;
    if (index >= count)
        index = count - 1;
    result_->row(index); // reads the row now, so a damaged page fails the move itself
    current_ = index;
}

// Each move settles both ends before it tells anyone, so a listener never sees
// the row of one move with the ends of the one before.

void Query::first()
{
    moveTo(0);
    bof_ = true;
    eof_ = rowCount() == 0;
    emit currentRowChanged();
}

void Query::prior()
{
    moveTo(current_ - 1);
    bof_ = current_ <= 0;
    eof_ = rowCount() == 0;
    emit currentRowChanged();
}

void Query::next()
{
    const bool atEnd = current_ >= rowCount() - 1;
    moveTo(current_ + 1);
    eof_ = atEnd;
    bof_ = rowCount() == 0;
    emit currentRowChanged();
}

void Query::last()
{
    moveTo(rowCount() - 1);
    eof_ = true;
    bof_ = rowCount() == 0;
    emit currentRowChanged();
}

void Query::moveToRow(int index)
{
    moveTo(index);
    bof_ = current_ <= 0;
    eof_ = rowCount() == 0;
    emit currentRowChanged();
}

int Query::rowCount() const { return result_ ? result_->rowCount() : 0; }

int Query::currentIndex() const { return result_ ? current_ : -1; }

int Query::columnOf(const QString& name) const
{
    if (!result_)
        return -1;
    const QStringList& columns = result_->columnNames();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool Query::hasField(const QString& name) const
{
    return columnOf(name) >= 0;
}

QStringList Query::fieldNames() const
{
    return result_ ? result_->columnNames() : QStringList();
}

QVariant Query::valueAt(int row, const QString& name) const
{
    if (!result_ || row < 0 || row >= result_->rowCount())
        return {};
    const int column = columnOf(name);
    if (column < 0)
        throw Error(kind::Database, QStringLiteral("Field '%1' not found").arg(name));
    return result_->row(row).value(column);
}

void Query::readKeysAhead()
{
    if (result_)
        result_->readKeysAhead();
}

QVariant Query::fieldValue(const QString& name) const
{
    if (!result_)
        throw Error(kind::Database, QStringLiteral("The query is not open"));
    if (columnOf(name) < 0)
        throw Error(kind::Database, QStringLiteral("Field '%1' not found").arg(name));
    if (current_ < 0)
        return {};
    return result_->row(current_).value(columnOf(name));
}

std::int32_t Query::fieldInt(const QString& name) const { return toInt32(fieldValue(name)); }

QString Query::fieldText(const QString& name) const
{
    QVariant v = fieldValue(name);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QByteArray Query::fieldBytes(const QString& name) const
{
    QVariant v = fieldValue(name);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

std::int32_t recordPosition(const Query* query) noexcept
{
    try {
        if (!query || !query->isOpen())
            return 0;
        // Results here are numbered by sequence: the position is the row's place in result order.
        const int index = query->currentIndex();
        return index < 0 ? 0 : index + 1;
    } catch (...) {
        return 0;
    }
}

} // namespace vantry
