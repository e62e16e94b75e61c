#pragma once
#include <QByteArrayView>
#include <QString>

struct sqlite3_stmt;

namespace vantry {

// One prepared statement of the engine, finalized when it goes. The engine's
// handle stays inside the data layer: everything else reads through this.
class Statement {
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    Statement() noexcept = default;
    explicit Statement(sqlite3_stmt* stmt) noexcept : stmt_(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isNull() const noexcept { return stmt_ == nullptr; }
    // Finalizes now; a null statement stays null.
    void finalize() noexcept;

    // One step: true when it stands on a row, false at the end. Raises Error,
    // prefixed with `context`, when the engine fails.
    bool step(const QString& context);
    // Back to before the first row, bindings kept.
    void reset() noexcept;
    void clearBindings() noexcept;

    // Parameters are counted from 1; a named one (":type") by its place, 0 when the statement has none so named.
    int parameterIndex(const char* name) const;
    void bind(int parameter, qint64 value);
    void bind(int parameter, const QString& text);
    void bindReal(int parameter, double value);
    void bindUtf8(int parameter, QByteArrayView text);
    // A pointer only a function of the engine that knows `type` can read back
    // (the engine's pointer passing); it must outlive the statement's steps.
    void bindPointer(int parameter, void* pointer, const char* type);
    void bindBlob(int parameter, QByteArrayView bytes);

    // Columns of the current row, counted from 0.
    int columnCount() const;
    QString columnName(int column) const;
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // Text or blob bytes in the engine's buffer, valid until the next step.
    QByteArrayView bytes(int column) const;
    QString text(int column) const;

    // The statement's text as prepared, and whether it leaves every table as it is.
    QByteArray sql() const;
    bool isReadOnly() const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace vantry
