/*
 * Reads a whole CSV file into memory, decodes it and splits it into records in one pass, character
 * by character. Three flags carry the state between characters, and two local helpers close a
 * field or a record. Each record remembers its starting line for later error messages.
 */
#include "collection/CsvReader.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace vantry {

QList<CsvRecord> readCsvFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(kind::File, QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
    return parseCsv(file.readAll(), QDir::toNativeSeparators(path));
}

QList<CsvRecord> parseCsv(const QByteArray& data, const QString& name)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(data);
    if (decoder.hasError())
        throw Error(kind::File, QStringLiteral("%1: the file is not UTF-8 text").arg(name));
    // A byte order mark left in place would become part of the first header name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    int line = 1;
    record.line = 1;
    // fieldStarted stays set once a quote or character is seen, so a later quote cannot open the
    // field; after afterQuote only a comma or line end may follow.
    bool quoted = false, fieldStarted = false, afterQuote = false;
    auto endField = [&] {
        record.fields.append(field);
        field.clear();
        fieldStarted = afterQuote = false;
    };
    auto endRecord = [&] {
        endField();
        // A blank line yields one empty field and is dropped.
        if (!(record.fields.size() == 1 && record.fields.first().isEmpty()))
            records.append(record);
        record = CsvRecord();
        record.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            // Counted before the record closes, because endRecord gives the next record this line
            // number.
            ++line;
            endRecord();
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else {
            if (afterQuote)
                throw Error(kind::File, QStringLiteral("%1, line %2: text after a closing quote").arg(name).arg(line));
            if (c == QLatin1Char('"'))
                throw Error(kind::File, QStringLiteral("%1, line %2: a quote inside an unquoted field").arg(name).arg(line));
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw Error(kind::File, QStringLiteral("%1, line %2: a quoted field is not closed").arg(name).arg(record.line));
    // Covers a last line without a line end; "a," there still gives two fields.
    if (fieldStarted || !record.fields.isEmpty())
        endRecord();
    return records;
}

} // namespace vantry
