/*
 * Wraps one prepared SQLite statement: parameters are bound, step moves to a row, the column
 * methods read that row, and reset makes it ready to run again. The object owns the handle, and a
 * move leaves the source null, so each handle is finalized once. Engine failures are raised as
 * exceptions by step alone.
 */
#include "data/Statement.h"
#include "data/EngineLimits.h"
#include "data/Connection.h"
#include "platform/Error.h"

#include <sqlite3.h>

namespace vantry {

Statement::~Statement() { finalize(); }

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Assigning to itself must do nothing, or the handle would be finalized and then kept.
    if (this != &other) {
        finalize();
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::finalize() noexcept
{
    // SQLite ignores a null handle here, so a moved-from or already finalized statement needs no
    // check.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

bool Statement::step(const QString& context)
{
    noteStepCallBegins();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Every result other than a row or the end lands here, a busy or interrupted engine included.
    sqlite3* db = sqlite3_db_handle(stmt_);
    throw stepError(db, context);
}

void Statement::reset() noexcept { sqlite3_reset(stmt_); }

void Statement::clearBindings() noexcept { sqlite3_clear_bindings(stmt_); }

void Statement::bind(int parameter, qint64 value) { sqlite3_bind_int64(stmt_, parameter, value); }

void Statement::bind(int parameter, const QString& text) { bindUtf8(parameter, text.toUtf8()); }

void Statement::bindUtf8(int parameter, QByteArrayView text)
{
    // SQLite binds NULL for a null pointer, so "" keeps a null view an empty text.
    // SQLITE_TRANSIENT makes the engine copy the bytes at once, which lets bind pass a temporary.
    sqlite3_bind_text(stmt_, parameter, text.data() ? text.data() : "", int(text.size()), SQLITE_TRANSIENT);
}

void Statement::bindPointer(int parameter, void* pointer, const char* type)
{
    // No destructor is given, so the caller keeps ownership of the pointer. SQLite does not copy
    // `type` either: pass a string literal.
    sqlite3_bind_pointer(stmt_, parameter, pointer, type, nullptr);
}

void Statement::bindReal(int parameter, double value) { sqlite3_bind_double(stmt_, parameter, value); }

int Statement::parameterIndex(const char* name) const { return stmt_ ? sqlite3_bind_parameter_index(stmt_, name) : 0; }

void Statement::bindBlob(int parameter, QByteArrayView bytes)
{
    sqlite3_bind_blob(stmt_, parameter, bytes.data() ? bytes.data() : "", int(bytes.size()), SQLITE_TRANSIENT);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }

// Ask this before reading the column's value, as a conversion leaves the reported type undefined.
Statement::Type Statement::type(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QByteArrayView Statement::bytes(int column) const
{
    // The pointer first, then the length: asking for the text may convert the value.
    const void* data = sqlite3_column_type(stmt_, column) == SQLITE_BLOB ? sqlite3_column_blob(stmt_, column)
                                                                          : sqlite3_column_text(stmt_, column);
    // A NULL column ends here, and so does a blob of zero length, for which SQLite also returns a
    // null pointer. Empty text gives a view that is empty but not null, which text() relies on to
    // tell it from NULL.
    if (!data)
        return {};
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
}

QString Statement::text(int column) const
{
    const QByteArrayView view = bytes(column);
    return view.isNull() ? QString() : QString::fromUtf8(view);
}

QByteArray Statement::sql() const { return QByteArray(sqlite3_sql(stmt_)); }

bool Statement::isReadOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }

} // namespace vantry
