#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry {

struct CsvRecord {
    int line = 0; // line on which the record starts, from 1
    QStringList fields;
};

// Reads RFC 4180 text (UTF-8): fields separated by commas, records by line
// ends, double-quoted fields may hold commas, line ends and doubled quotes.
// Raises Error naming the file and line of the first fault.
QList<CsvRecord> readCsvFile(const QString& path);
QList<CsvRecord> parseCsv(const QByteArray& data, const QString& nameForErrors);

} // namespace vantry
