/*
 * Writes, reads back and makes up small files for tests, with the Qt Test checks in write()
 * returning only from there, so the calling test runs on after a failed write.
 */
#include "TestFiles.h"

#include <QFile>
#include <QTest>

namespace vantry::testing {

void write(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "line " + QByteArray::number(i).rightJustified(4, '0') + " begin;\r\n";
    return text;
}

} // namespace vantry::testing
