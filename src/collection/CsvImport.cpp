/*
 * Turns three CSV files into the rows of a collection, in the order articles, authors, keywords. A
 * small table class reads one file, maps header names to column positions and hands out fields by
 * name as text or as a checked whole number. The import loops copy records into row structures,
 * refuse repeated article and author ids, and report progress after each record. The first fault
 * ends the import with an exception, so the caller never receives part of a collection.
 */
#include "collection/CsvImport.h"
#include "collection/CsvReader.h"
#include "data/FieldNames.h"
#include "platform/Error.h"

#include <QDir>
#include <QHash>

namespace vantry {
namespace {

// One CSV file with its header resolved. Fields are looked up by name, so the file may order its
// columns freely and carry extra ones.
class CsvTable {
public:
    CsvTable(const QString& path, const QStringList& required) : name_(QDir::toNativeSeparators(path))
    {
        records_ = readCsvFile(path);
        if (records_.isEmpty())
            throw Error(kind::File, QStringLiteral("%1: no header line").arg(name_));
        // Taking the header off leaves only data records, so the size of the list is also the
        // total for progress. Names are matched trimmed and without regard to case: " KEYWORD "
        // and "Keyword" are the same column. If a name occurs twice, the later column wins.
        const QStringList header = records_.takeFirst().fields;
        for (int i = 0; i < header.size(); ++i)
            columns_.insert(header[i].trimmed().toCaseFolded(), i);
        for (const QString& field : required)
            if (!columns_.contains(field.toCaseFolded()))
                throw Error(kind::File, QStringLiteral("%1, line 1: the header has no field \"%2\"").arg(name_, field));
        width_ = int(header.size());
    }

    const QList<CsvRecord>& records() const { return records_; }
    const QString& name() const { return name_; }

    // Ask only for fields passed as required to the constructor: an unknown name would look up
    // position 0 and return the first column. The width check runs on each access, which keeps the
    // position inside the record. The text is returned untrimmed.
    QString text(const CsvRecord& r, const QString& field) const
    {
        if (r.fields.size() != width_)
            throw Error(kind::File, QStringLiteral("%1, line %2: %3 fields where the header has %4")
                                        .arg(name_).arg(r.line).arg(r.fields.size()).arg(width_));
        return r.fields.value(columns_.value(field.toCaseFolded()));
    }

    // With emptyIsZero an empty or blank field means 0; without it the empty text fails to parse
    // and raises the error, which is how ids are made mandatory.
    qint64 integer(const CsvRecord& r, const QString& field, bool emptyIsZero = true) const
    {
        const QString value = text(r, field).trimmed();
        if (value.isEmpty() && emptyIsZero)
            return 0;
        bool ok = false;
        // Parsing in 64 bits lets a value such as 2147483648 be read and then refused by the range
        // test, with the same message as "12.5". Negative numbers within range pass.
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            throw Error(kind::File, QStringLiteral("%1, line %2, field \"%3\": \"%4\" is not a whole number")
                                        .arg(name_).arg(r.line).arg(field, value));
        return n;
    }

private:
    QString name_;
    QList<CsvRecord> records_;
    QHash<QString, int> columns_;
    int width_ = 0;
};

} // namespace

CollectionData importCsvCollection(const QString& articlesCsv, const QString& authorsCsv, const QString& keywordsCsv,
                                   const ProgressReport& progress)
{
    auto report = [&progress](const CsvTable& table, qsizetype done) {
        if (progress)
            progress(QStringLiteral("Reading %1").arg(table.name()), done, table.records().size());
    };
    CollectionData data;
    CsvTable articles(articlesCsv, {field::ArticleId, field::ArticleType, field::Directory, field::Title,
                                    field::Author1, field::Author2, field::Author3,
                                    field::Issue, field::PageNumber, field::Summary});
    // Maps each id to the line that first used it, so the error can name both places.
    QHash<qint64, int> seen;
    for (const CsvRecord& r : articles.records()) {
        ArticleRow row;
        row.id = articles.integer(r, field::ArticleId, false);
        if (seen.contains(row.id))
            throw Error(kind::File, QStringLiteral("%1, line %2, field \"Article ID\": %3 is used twice (first on line %4)")
                                        .arg(QDir::toNativeSeparators(articlesCsv)).arg(r.line).arg(row.id).arg(seen.value(row.id)));
        seen.insert(row.id, r.line);
        row.type = articles.text(r, field::ArticleType);
        row.directory = articles.text(r, field::Directory);
        row.title = articles.text(r, field::Title);
        row.author1 = articles.integer(r, field::Author1);
        row.author2 = articles.integer(r, field::Author2);
        row.author3 = articles.integer(r, field::Author3);
        row.issue = articles.integer(r, field::Issue);
        row.page = articles.integer(r, field::PageNumber);
        row.summary = articles.text(r, field::Summary);
        data.articles.append(row);
        report(articles, data.articles.size());
    }

    CsvTable authors(authorsCsv, {field::AuthorId, field::AuthorName, field::AuthorBio});
    QHash<qint64, int> seenAuthors;
    for (const CsvRecord& r : authors.records()) {
        AuthorRow row;
        row.id = authors.integer(r, field::AuthorId, false);
        if (seenAuthors.contains(row.id))
            throw Error(kind::File, QStringLiteral("%1, line %2, field \"AUTHOR ID\": %3 is used twice")
                                        .arg(QDir::toNativeSeparators(authorsCsv)).arg(r.line).arg(row.id));
        seenAuthors.insert(row.id, r.line);
        row.name = authors.text(r, field::AuthorName);
        row.bio = authors.text(r, field::AuthorBio);
        data.authors.append(row);
        report(authors, data.authors.size());
    }

    // Ids may repeat here, one record per keyword. They are not compared with the articles read
    // above, and repeated pairs are kept as they come.
    CsvTable keywords(keywordsCsv, {field::ArticleId, field::Keyword});
    for (const CsvRecord& r : keywords.records()) {
        KeywordRow row;
        row.articleId = keywords.integer(r, field::ArticleId, false);
        row.keyword = keywords.text(r, field::Keyword);
        data.keywords.append(row);
        report(keywords, data.keywords.size());
    }
    return data;
}

} // namespace vantry
