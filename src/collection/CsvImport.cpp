/*
 * Turns three CSV files into the rows of one collection. A CsvTable per file learns its columns
 * from the first record, then passes each later record to a callback that builds a row through the
 * table's checked accessors. The files are read one after another: articles, authors, keywords.
 * The first fault anywhere throws, so a caller gets the whole collection or none of it.
 */
#include "collection/CsvImport.h"
#include "collection/CsvReader.h"
#include "data/FieldNames.h"
#include "platform/Error.h"

#include <QDir>
#include <QHash>

#include <functional>

namespace vantry {
namespace {

// The path "-" stands for standard input, as in readCsvFile, so messages name it in words.
QString fileName(const QString& path)
{
    return path == QLatin1String("-") ? QStringLiteral("standard input") : QDir::toNativeSeparators(path);
}

// One CSV file read record by record: the header names the columns, and each
// later record reaches `row` as soon as it is read, so that only the rows are held.
class CsvTable {
public:
    // Opens nothing yet: a missing file is reported by read().
    CsvTable(const QString& path, const QStringList& required) : path_(path), name_(fileName(path)), required_(required) {}

    // To be called once per table, since the columns found in the header stay in `columns_`. The
    // accessors below depend on that header, so they are meant for use inside `row`.
    void read(const std::function<void(const CsvRecord&)>& row)
    {
        bool header = true;
        readCsvFile(path_, [&](const CsvRecord& r) {
            if (header) {
                takeHeader(r);
                header = false;
            } else {
                row(r);
            }
        });
        // The reader skips blank lines, so an empty file and one of blank lines alone both end up
        // here.
        if (header)
            throw Error(kind::File, QStringLiteral("%1: no header line").arg(name_));
    }

    const QString& name() const { return name_; }

    // `field` must be one of the required names. For a name that is not in the header the hash
    // lookup gives 0, which would silently read the first column.
    QString text(const CsvRecord& r, const QString& field) const
    {
        if (r.fields.size() != width_)
            throw Error(kind::File, QStringLiteral("%1, line %2: %3 fields where the header has %4")
                                        .arg(name_).arg(r.line).arg(r.fields.size()).arg(width_));
        return r.fields.value(columns_.value(field.toCaseFolded()));
    }

    // Text shown on one line (a title, a name): a line end in it is a slip of the export.
    QString lineText(const CsvRecord& r, const QString& field) const
    {
        const QString value = text(r, field);
        // A quoted field may hold line ends, so the reader lets them through and the test has to
        // be made here.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            throw fieldError(r, field, QStringLiteral("a line end in a one-line field"));
        return value;
    }

    // A whole number of 32 bits, at least `least`.
    qint64 integer(const CsvRecord& r, const QString& field, qint64 least, bool emptyIsZero = true) const
    {
        const QString value = text(r, field).trimmed();
        // An empty field counts as 0 only where 0 is allowed. An empty second author gives 0,
        // while an empty article id goes on to the parser and fails as not a whole number.
        if (value.isEmpty() && emptyIsZero && least <= 0)
            return 0;
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // Parsed as 64 bits first, so that 3000000000 is seen to be out of range and refused
        // instead of being cut down to 32 bits.
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            throw fieldError(r, field, QStringLiteral("\"%1\" is not a whole number").arg(value));
        if (n < least)
            throw fieldError(r, field, QStringLiteral("%1 is below %2, the least it may be").arg(n).arg(least));
        return n;
    }

    // Gives the error back instead of throwing it, so that the `throw` stands at the caller, where
    // the failing path is plain to see.
    Error fieldError(const CsvRecord& r, const QString& field, const QString& what) const
    {
        return Error(kind::File, QStringLiteral("%1, line %2, field \"%3\": %4").arg(name_).arg(r.line).arg(field, what));
    }

private:
    // Names are trimmed and case-folded, so " TITLE " matches "title". The order of columns is
    // free and further columns are accepted; only a repeated name or a lacking required one is an
    // error.
    void takeHeader(const CsvRecord& header)
    {
        for (int i = 0; i < header.fields.size(); ++i) {
            const QString folded = header.fields[i].trimmed().toCaseFolded();
            // Which of two columns of one name is meant cannot be told.
            if (columns_.contains(folded) && !folded.isEmpty())
                throw Error(kind::File, QStringLiteral("%1, line %2: the header names the field \"%3\" twice (fields %4 and %5)")
                                            .arg(name_).arg(header.line).arg(header.fields[i].trimmed())
                                            .arg(columns_.value(folded) + 1).arg(i + 1));
            // Columns without a name may repeat; each replaces the one before under the empty key.
            columns_.insert(folded, i);
        }
        // This check is what lets text() look a required field up without testing that it is
        // there.
        for (const QString& field : required_)
            if (!columns_.contains(field.toCaseFolded()))
                throw Error(kind::File, QStringLiteral("%1, line %2: the header has no field \"%3\"")
                                            .arg(name_).arg(header.line).arg(field));
        // Counts unnamed and unknown columns too, as every record has to supply them.
        width_ = int(header.fields.size());
    }

    QString path_;
    QString name_;
    QStringList required_;
    // Case-folded header name to column index, from 0; messages add 1.
    QHash<QString, int> columns_;
    int width_ = 0;
};

} // namespace

CollectionData importCsvCollection(const QString& articlesCsv, const QString& authorsCsv, const QString& keywordsCsv,
                                   const ProgressReport& progress)
{
    auto report = [&progress](const CsvTable& table, qsizetype done) {
        if (progress)
            progress(QStringLiteral("Reading %1").arg(table.name()), done, 0);
    };
    CollectionData data;
    CsvTable articles(articlesCsv, {field::ArticleId, field::ArticleType, field::Directory, field::Title,
                                    field::Author1, field::Author2, field::Author3,
                                    field::Issue, field::PageNumber, field::Summary});
    // Article id to the line where it was first used, kept for the message on a duplicate.
    QHash<qint64, int> seen;
    articles.read([&](const CsvRecord& r) {
        ArticleRow row;
        // An id starts at 1 and may not be empty; the same holds for the issue below.
        row.id = articles.integer(r, field::ArticleId, 1, false);
        if (seen.contains(row.id))
            throw articles.fieldError(r, field::ArticleId,
                                      QStringLiteral("%1 is used twice (first on line %2)").arg(row.id).arg(seen.value(row.id)));
        seen.insert(row.id, r.line);
        row.type = articles.lineText(r, field::ArticleType);
        row.directory = articles.lineText(r, field::Directory);
        row.title = articles.lineText(r, field::Title);
        row.author1 = articles.integer(r, field::Author1, 0);
        row.author2 = articles.integer(r, field::Author2, 0);
        row.author3 = articles.integer(r, field::Author3, 0);
        row.issue = articles.integer(r, field::Issue, 1, false);
        row.page = articles.integer(r, field::PageNumber, 0);
        // Read with text(), not lineText(), because a summary may run over several lines.
        row.summary = articles.text(r, field::Summary);
        data.articles.append(row);
        report(articles, data.articles.size());
    });

    CsvTable authors(authorsCsv, {field::AuthorId, field::AuthorName, field::AuthorBio});
    QHash<qint64, int> seenAuthors;
    authors.read([&](const CsvRecord& r) {
        AuthorRow row;
        row.id = authors.integer(r, field::AuthorId, 1, false);
        if (seenAuthors.contains(row.id))
            throw authors.fieldError(r, field::AuthorId,
                                     QStringLiteral("%1 is used twice (first on line %2)").arg(row.id).arg(seenAuthors.value(row.id)));
        seenAuthors.insert(row.id, r.line);
        row.name = authors.lineText(r, field::AuthorName);
        row.bio = authors.text(r, field::AuthorBio);
        data.authors.append(row);
        report(authors, data.authors.size());
    });

    // There is no duplicate test here: an article with three keywords has three records with its
    // id.
    CsvTable keywords(keywordsCsv, {field::ArticleId, field::Keyword});
    keywords.read([&](const CsvRecord& r) {
        KeywordRow row;
        row.articleId = keywords.integer(r, field::ArticleId, 1, false);
        row.keyword = keywords.lineText(r, field::Keyword);
        data.keywords.append(row);
        report(keywords, data.keywords.size());
    });
    return data;
}

} // namespace vantry
