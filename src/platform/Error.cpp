/*
 * Builds the UTF-8 text behind what() and turns any std::exception into text for the reader.
 */
#include "platform/Error.h"

namespace vantry {

// what_ is built from kind_ and message_, so it must stay declared after them.
Error::Error(QString kind, QString message)
    : kind_(std::move(kind)), message_(std::move(message)), what_(text().toUtf8())
{
}

QString messageOf(const std::exception& e)
{
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

QString kindAndMessageOf(const std::exception& e)
{
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->text();
    return kind::General + QStringLiteral(": ") + QString::fromUtf8(e.what());
}

} // namespace vantry
