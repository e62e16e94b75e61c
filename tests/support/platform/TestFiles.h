#pragma once
#include <QByteArray>
#include <QString>

namespace vantry::testing {

// Writes a whole file, replacing what was there; a failure fails the running test.
void write(const QString& name, const QByteArray& bytes);
// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& name);
// "line 0001 begin;" and so on, each line ended by CR LF.
QByteArray numberedLines(int count);

} // namespace vantry::testing
