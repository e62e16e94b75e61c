#pragma once
#include <QHash>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace vantry {

class Error;

// One read-only SQLite connection per database directory, shared by the
// queries and table readers that use it. Each table lives in its own file
// (ARTICLE.DB holds table ARTICLE), attached when a statement first needs it.
class Connection {
public:
    static std::shared_ptr<Connection> forDirectory(const QString& dir);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& directory() const { return dir_; }

    // Attaches the file of `table` if it is not yet; raises Error when the file
    // is missing, is not a database or does not hold the table.
    void attachTable(const QString& table);

    // Prepares one read-only SELECT, attaching the tables it names on the way.
    sqlite3_stmt* prepare(const QString& sql);

    // An Error for the connection's last failure, in words a reader understands.
    Error lastError(const QString& context) const;

private:
    explicit Connection(QString dir);
    QString tableFile(const QString& table) const;

    QString dir_;
    QString qtConnectionName_;
    sqlite3* db_ = nullptr;
    QHash<QString, QString> attached_; // upper-case table name -> schema name
};

Error databaseError(int code, const QString& detail, const QString& context);

} // namespace vantry
