#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

namespace vantry {

// The one error type of the program: a kind name and a message a reader understands.
class Error : public std::exception {
public:
    Error(QString kind, QString message);
    const QString& kind() const noexcept { return kind_; }
    const QString& message() const noexcept { return message_; }
    // "kind: message", as boxes that show a caught error present it.
    QString text() const { return kind_ + QStringLiteral(": ") + message_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString kind_;
    QString message_;
    QByteArray what_;
};

// Kind names used across the program.
namespace kind {
inline const QString Database = QStringLiteral("DatabaseError");
inline const QString File = QStringLiteral("FileError");
inline const QString ListIndex = QStringLiteral("ListIndexError");
inline const QString General = QStringLiteral("GeneralError");
}

// Message of any exception: an Error's message, otherwise what().
QString messageOf(const std::exception& e);
// "kind: message" of any exception.
QString kindAndMessageOf(const std::exception& e);

} // namespace vantry
