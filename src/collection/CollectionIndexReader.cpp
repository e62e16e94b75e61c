// Reading a collection's three tables the way the program reads them.
#include "collection/CollectionCheck.h"
#include "collection/FindingText.h"
#include "data/AuthorDirectory.h"
#include "data/BuildStamp.h"
#include "data/FieldNames.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "data/TableReader.h"
#include "platform/Error.h"

#include <QDir>

namespace vantry {
namespace {

using findingtext::quoted;

// These lists name what openTable demands before a row is read. PageNumber and Summary are in this
// one though readArticles takes neither into the index, so a table without them is still a
// finding.
const QStringList ArticleFields = {
    field::ArticleId, field::ArticleType, field::Directory,
    field::Title,      field::Author1,     field::Author2,
    field::Author3,   field::Issue,      field::PageNumber,
    field::Summary};
const QStringList AuthorFields = {field::AuthorId, field::AuthorName,
                                  field::AuthorBio};
const QStringList KeywordFields = {field::ArticleId, field::Keyword};

// Opens `fileName` as the program's table reader does and names the fields it lacks.
bool openTable(TableReader& reader, const QString& dir, const QString& fileName, const QStringList& fields,
               CheckFindings& findings)
{
    reader.setDatabaseDir(dir);
    reader.setTableName(fileName);
    try {
        // A failed open becomes a finding and a false return, so a caller only has to leave when
        // this function says no.
        reader.open();
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        return false;
    }
    QStringList missing;
    // The loop goes through all the fields before it reports, so a table that lacks three gets one
    // finding naming three, not a finding for the first.
    for (const QString& field : fields)
        if (!reader.hasField(field))
            missing.append(quoted(field));
    if (missing.isEmpty())
        return true;
    // One arg() call with four texts fills the places in a single pass, so a percent sign in the
    // path is not taken for another place.
    findings.append({FindingKind::Table, QStringLiteral("%1 (%2) lacks the field%3 %4")
                                             .arg(fileName, QDir::toNativeSeparators(QDir(dir).filePath(fileName)),
                                                  missing.size() > 1 ? QStringLiteral("s") : QString(),
                                                  missing.join(QStringLiteral(", ")))});
    reader.close();
    return false;
}

// Sets articlesRead only after the last row. An exception partway leaves a finding and an empty
// list, so that half a table is not taken for a whole one.
void readArticles(const QString& dir, CollectionIndex& index, CheckFindings& findings, const ProgressReport& progress)
{
    {
        // This reader serves only to check the fields; its scope ends it before the query opens
        // the same table.
        TableReader shape;
        if (!openTable(shape, dir, QStringLiteral("ARTICLE.DB"), ArticleFields, findings))
            return;
    }
    try {
        // The main window's own statement, read row by row as its navigator would.
        Query query;
        query.setDatabaseDir(dir);
        query.setQuery(ArticleQuery::wholeList());
        query.open();
        const qint64 total = query.rowCount();
        while (!query.eof()) {
            CheckedArticle a;
            a.id = query.fieldInt(field::ArticleId);
            a.type = query.fieldText(field::ArticleType);
            a.directory = query.fieldText(field::Directory);
            a.title = query.fieldText(field::Title);
            a.authors[0] = query.fieldInt(field::Author1);
            a.authors[1] = query.fieldInt(field::Author2);
            a.authors[2] = query.fieldInt(field::Author3);
            a.issue = query.fieldInt(field::Issue);
            index.articles.append(a);
            // The row is appended first, so the count passed on starts at 1 and ends at the number
            // of rows read. An empty progress function is skipped.
            if (progress)
                progress(QStringLiteral("Reading ARTICLE.DB"), index.articles.size(), total);
            query.next();
        }
        index.articlesRead = true;
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        index.articles.clear();
    }
}

void readAuthors(const QString& dir, CollectionIndex& index, CheckFindings& findings)
{
    try {
        TableReader reader;
        if (!openTable(reader, dir, QStringLiteral("AUTHOR.DB"), AuthorFields, findings))
            return;
        while (!reader.eof()) {
            // Ids go in as they come, in the reader's order and with repeats kept.
            index.authorIds.append(reader.fieldInt(field::AuthorId));
            reader.next();
        }
        reader.close();
        // The program's own loader must get through the table too.
        AuthorList list;
        loadAuthorDirectory(list, dir);
        // Set last: if loadAuthorDirectory throws, the ids gathered above are cleared as well, and
        // the table counts as unread.
        index.authorsRead = true;
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        index.authorIds.clear();
    }
}

// Works as readAuthors does, but without a second loader: one pair of article id and keyword for
// each row, and a finding with an emptied list if a row cannot be read.
void readKeywords(const QString& dir, CollectionIndex& index, CheckFindings& findings)
{
    try {
        TableReader reader;
        if (!openTable(reader, dir, QStringLiteral("KEYWORD.DB"), KeywordFields, findings))
            return;
        while (!reader.eof()) {
            index.keywords.append(
                {reader.fieldInt(field::ArticleId), reader.fieldText(field::Keyword)});
            reader.next();
        }
        index.keywordsRead = true;
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        index.keywords.clear();
    }
}

} // namespace

// The three tables are read one after the other, and one that fails its checks adds a finding
// while the next is still read. Callers tell by the read flags which lists hold a whole table.
// Rows are appended, so `index` should come in empty.
CheckFindings readCollectionIndex(const QString& dir, CollectionIndex& index, const ProgressReport& progress)
{
    CheckFindings findings;
    // The rows of a mixed set disagree by the hundred; the one fault is the mix.
    const QDir top(dir);
    const QString mixed = mixedBuildProblem({top.filePath(QStringLiteral("ARTICLE.DB")), top.filePath(QStringLiteral("AUTHOR.DB")),
                                             top.filePath(QStringLiteral("KEYWORD.DB"))});
    // Leaves before any table is read, so `index` stays as the caller passed it, flags included.
    if (!mixed.isEmpty()) {
        findings.append({FindingKind::MixedBuild, mixed});
        return findings;
    }
    readArticles(dir, index, findings, progress);
    readAuthors(dir, index, findings);
    readKeywords(dir, index, findings);
    return findings;
}

} // namespace vantry
