#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantry {

struct CsvRecord {
    int line = 0; // line on which the record starts, from 1
    QStringList fields;
};

// What one CSV file may hold: a publisher's files are far below these, and a
// device, a runaway export or a hostile file stops at them with a clear error.
struct CsvBounds {
    qint64 fileBytes = qint64(1) << 30;   // 1 GiB
    qint64 recordBytes = qint64(4) << 20; // 4 MiB, quoted line ends included
    qint64 fieldBytes = qint64(1) << 20;  // 1 MiB
    qint64 records = 10'000'000;
};

// Reads RFC 4180 text (UTF-8): fields separated by commas, records by line
// ends, double-quoted fields may hold commas, line ends and doubled quotes.
// Raises Error naming the file, line and field of the first fault: text that
// is not UTF-8, a control character other than tab and line ends, a bound
// passed. Blank lines are skipped. `path` is a regular file, or "-" for
// standard input; a FIFO, device or directory is refused, never waited on.
void readCsvFile(const QString& path, const std::function<void(const CsvRecord&)>& take, const CsvBounds& bounds = {});
QList<CsvRecord> readCsvFile(const QString& path, const CsvBounds& bounds = {});
QList<CsvRecord> parseCsv(const QByteArray& data, const QString& nameForErrors, const CsvBounds& bounds = {});

// "1 GiB", "4 MiB": a bound as the tool's messages and manual page give it.
QString byteCountText(qint64 bytes);

} // namespace vantry
