#pragma once
#include "data/Statement.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

#include <memory>

struct sqlite3;

namespace vantry {

class BlobReader;
class EngineBounds;
class Error;

// One read-only SQLite connection per database directory, shared by the
// queries and table readers that use it. Each table lives in its own file
// (ARTICLE.DB holds table ARTICLE), attached when a statement first needs it.
class Connection {
public:
    static std::shared_ptr<Connection> forDirectory(const QString& dir);
    // A connection of its own, shared with no query: for work on another thread.
    static std::unique_ptr<Connection> ownFor(const QString& dir);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& directory() const { return dir_; }

    // Attaches the file of `table` if it is not yet; raises Error when the file
    // is missing, is not a database or does not hold the table.
    void attachTable(const QString& table);
    // The schema `table` is attached as (attaching it first), for the other
    // tables its file holds; and the file it is read from.
    QString schemaOf(const QString& table);
    QString tableFile(const QString& table) const;

    // Prepares one read-only SELECT, attaching the tables it names on the way.
    Statement prepare(const QString& sql);
    // Prepares the text as it stands; a null statement when the engine refuses it.
    Statement tryPrepare(const QByteArray& sql);

    // Reads the values of `column` of the stored table `table` in `schema` (an
    // attached one) row by row; for this connection's thread alone.
    std::unique_ptr<BlobReader> blobReader(const QString& schema, const QString& table, const QString& column);

    // The count of the statement kept last, for as long as the connection lives: each
    // table file is attached once and immutable, so no statement's count can change.
    std::optional<int> keptCount(const QString& sql) const;
    void keepCount(const QString& sql, int count);

    // Stops a running statement as soon as `stop` gives true (checked between steps).
    void stopWhen(std::function<bool()> stop);

    // An Error for the connection's last failure, in words a reader understands.
    Error lastError(const QString& context) const;

private:
    explicit Connection(QString dir);
    void detach(const QString& schema);
    // Raises an Error when the three tables carry the stamps of different builds.
    void requireOneBuild(const QString& table);

    QString dir_;
    bool shared_ = true;
    bool oneBuild_ = false; // the three tables found to be of one build
    QString qtConnectionName_;
    sqlite3* db_ = nullptr;
    QString keptSql_;
    int keptCount_ = 0;
    QHash<QString, QString> attached_; // upper-case table name -> schema name
    std::unique_ptr<EngineBounds> bounds_; // every statement's bounds
};

Error databaseError(int code, const QString& detail, const QString& context);
// The error of a failed step of `db`: a page the disc did not give reads to
// the engine as a damaged one, so a damaged file is read through once to
// tell an unreadable disc from it, naming the file.
Error stepError(sqlite3* db, const QString& context);

} // namespace vantry
