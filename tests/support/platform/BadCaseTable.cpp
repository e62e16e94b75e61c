/*
 * Builds a good three-table collection and a table of named ways to break it, each with the
 * start-up result and message expected of the program. badCases itself touches no file: a case
 * carries a function that does its damage when it is called with the directory of a collection
 * that writeGood has prepared. Most functions start again from the good rows, change or extend
 * them and write the table anew, while others damage the file as a whole. Rows are plain value
 * lists matched to the schemas by position, so a schema and its rows have to change together.
 */
#include "BadCaseTable.h"

#include <QDir>
#include <QFile>

namespace vantry::testing {

// A good article row in the column order of ArticleSchema.
QVariantList article(qint64 id, const char* type, qint64 issue, qint64 page, qint64 a1, qint64 a2, qint64 a3)
{
    // The authors come before issue and page in the row, though after them in the parameters.
    // Later code relies on these positions: 0 id, 1 type, 2 directory, 3 title, 4 to 6 authors, 7
    // issue, 8 page, 9 summary.
    return {id, QString::fromLatin1(type), QString(), QStringLiteral("Title %1").arg(id), a1, a2, a3, issue, page,
            QStringLiteral("Summary %1").arg(id)};
}

namespace {

QList<QVariantList> goodArticles()
{
    // Every author named here is in goodAuthors, and 0 fills the unused author places. Cases that
    // expect no message build on this, so a new row must keep to authors 1 to 3.
    return {article(1, "Article", 1, 1, 1, 2), article(2, "Tip", 1, 5, 2), article(3, "Disk", 2, 3, 3),
            article(4, "Review", 2, 9, 1, 3), article(5, "Clinic", 3, 1, 2)};
}

QList<QVariantList> goodAuthors()
{
    return {{1, QStringLiteral("Ann Archer"), QStringLiteral("Ann writes. She lives in Leeds.")},
            {2, QStringLiteral("Bo Brand"), QStringLiteral("Bo designs databases.")},
            {3, QStringLiteral("Cy Cole"), QString()}};
}

QList<QVariantList> goodKeywords()
{
    // Articles 3 and 5 have no keyword, so even the good collection covers that situation.
    return {{1, QStringLiteral("Grids")}, {1, QStringLiteral("alpha")}, {2, QStringLiteral("Arrays")},
            {4, QStringLiteral("Beta")}};
}

} // namespace

void writeGood(const QString& dir)
{
    // File names are appended directly to dir, here and in the cases, so dir must end with a
    // separator.
    writeRawTable(dir + "ARTICLE.DB", ArticleSchema, goodArticles(), {ArticleIndex});
    writeRawTable(dir + "AUTHOR.DB", AuthorSchema, goodAuthors());
    writeRawTable(dir + "KEYWORD.DB", KeywordSchema, goodKeywords());
}

// Good rows first (start-up works), then the given bad ones.
void articlesFollowedBy(const QString& dir, const QList<QVariantList>& bad, const QByteArray& schema)
{
    QList<QVariantList> rows = goodArticles();
    rows += bad;
    // Unlike writeGood, this passes no index along with the table.
    writeRawTable(dir + "ARTICLE.DB", schema, rows);
}

namespace {

QList<QVariantList> withoutColumn(QList<QVariantList> rows, int column)
{
    // The rows are a copy, so the caller's list stays whole. Each row must be longer than column,
    // and column must be the place of the field that schemaWithout removes.
    for (QVariantList& row : rows)
        row.removeAt(column);
    return rows;
}

QList<QVariantList> withExtraColumns(QList<QVariantList> rows)
{
    for (QVariantList& row : rows)
        row << QStringLiteral("extra") << 42;
    return rows;
}

QByteArray schemaWithout(QByteArray schema, const QByteArray& field, const QByteArray& type)
{
    // The first replacement removes a field that follows another, such as Summary, with the comma
    // before it. Article ID opens the list and has no such comma, so the second one takes it with
    // the comma after it. Field and type must be spelled as in the schema, or nothing is removed.
    schema.replace(", \"" + field + "\" " + type, "");
    schema.replace("\"" + field + "\" " + type + ", ", "");
    return schema;
}

QByteArray schemaWithExtras(QByteArray schema)
{
    // Takes off the closing parenthesis, which the appended text supplies again; the schema must
    // therefore end with it, without a semicolon or space.
    schema.chop(1);
    return schema + R"(, "Extra Text" TEXT, "Extra Number" INTEGER))";
}

// Kept as bytes because a QString cannot carry malformed UTF-8: the conversion would replace the
// bad sequences before they reached a table. The length must match the literal.
const QByteArray InvalidUtf8 = QByteArray("Bad \xC3\x28 \xFF\xFE \xE2\x82 end", 16);

} // namespace

QMap<QString, BadCase> badCases()
{
    // The name is the key, so a second case inserted under the same name would replace the first
    // without notice.
    QMap<QString, BadCase> cases;
    const QStringList tables = {QStringLiteral("ARTICLE"), QStringLiteral("AUTHOR"), QStringLiteral("KEYWORD")};
    for (const QString& table : tables) {
        // A table that cannot be read at all: ARTICLE and KEYWORD (read by the
        // first refresh) end the program, AUTHOR is reported and the window runs.
        const StartUp unreadable = table == QLatin1String("AUTHOR") ? StartUp::Reported : StartUp::Ends;
        const QString file = table + ".DB";
        // The file name is captured by value, since the function runs long after this loop has
        // ended. An empty file is expected to be reported as lacking the table, unlike random
        // bytes below, which are reported as no database.
        cases.insert(table + " of zero bytes", {[file](const QString& d) { makeZeroBytes(d + file); }, unreadable,
                                                false, "holds no table " + table});
        cases.insert(table + " of random bytes", {[file](const QString& d) { fillWithRandomBytes(d + file); },
                                                  unreadable, false, "not a database"});
        cases.insert(table + " is a directory", {[file](const QString& d) { makeDirectoryInstead(d + file); },
                                                 unreadable, false, "not a file"});
        cases.insert(table + " is missing", {[file](const QString& d) { QFile::remove(d + file); }, unreadable, false,
                                             "does not exist"});
    }

    // Truncated: the schema page survives, the rows are cut off in the middle.
    cases.insert("ARTICLE truncated", {[](const QString& d) {
                                           QList<QVariantList> rows;
                                           // Issues run from 1 to 31 and authors stay within 1 to
                                           // 3, so the cut is the sole damage. Row 250, for
                                           // instance, has issue 3, page 50 and author 2.
                                           for (int i = 1; i <= 3000; ++i)
                                               rows << article(i, "Article", 1 + i / 100, i % 100, 1 + i % 3);
                                           writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                                           truncateToHalf(d + "ARTICLE.DB");
                                       },
                                       StartUp::Ends, false, "damaged"});
    cases.insert("AUTHOR truncated", {[](const QString& d) {
                                          QList<QVariantList> rows = goodAuthors();
                                          // The ids continue after the three good authors, and the
                                          // 200-character biographies make the file large enough
                                          // for the cut to fall among the rows.
                                          for (int i = 4; i <= 3000; ++i)
                                              rows << QVariantList{i, QStringLiteral("Author %1").arg(i),
                                                                   QString(200, QLatin1Char('b'))};
                                          writeRawTable(d + "AUTHOR.DB", AuthorSchema, rows);
                                          truncateToHalf(d + "AUTHOR.DB");
                                      },
                                      StartUp::Reported, false, "damaged"});
    cases.insert("KEYWORD truncated", {[](const QString& d) {
                                           QList<QVariantList> rows = goodKeywords();
                                           // Keyword rows are short, so it takes far more of them
                                           // to fill the file. Their article ids start at 6, past
                                           // the five good articles.
                                           for (int i = 0; i < 20000; ++i)
                                               rows << QVariantList{6 + i, QStringLiteral("Keyword %1").arg(i)};
                                           writeRawTable(d + "KEYWORD.DB", KeywordSchema, rows);
                                           truncateToHalf(d + "KEYWORD.DB");
                                       },
                                       StartUp::Ends, false, "damaged"});

    // Fields.
    cases.insert("ARTICLE without Summary",
                 {[](const QString& d) {
                      // Summary is the one field removed in these cases whose absence must pass
                      // without a message; the others are each expected to be named or to end the
                      // program.
                      writeRawTable(d + "ARTICLE.DB", schemaWithout(ArticleSchema, "Summary", "TEXT"),
                                    withoutColumn(goodArticles(), 9));
                  },
                  StartUp::Clean, true, {}});
    cases.insert("ARTICLE without Article ID",
                 {[](const QString& d) {
                      writeRawTable(d + "ARTICLE.DB", schemaWithout(ArticleSchema, "Article ID", "INTEGER"),
                                    withoutColumn(goodArticles(), 0));
                  },
                  StartUp::Ends, false, "Article ID"});
    cases.insert("ARTICLE without Issue #",
                 {[](const QString& d) {
                      writeRawTable(d + "ARTICLE.DB", schemaWithout(ArticleSchema, "Issue #", "INTEGER"),
                                    withoutColumn(goodArticles(), 7));
                  },
                  StartUp::Ends, false, "Issue #"});
    cases.insert("AUTHOR without NAME",
                 {[](const QString& d) {
                      writeRawTable(d + "AUTHOR.DB", schemaWithout(AuthorSchema, "NAME", "TEXT"),
                                    withoutColumn(goodAuthors(), 1));
                  },
                  StartUp::Reported, false, "NAME"});
    cases.insert("KEYWORD without Keyword",
                 {[](const QString& d) {
                      // This leaves a table with Article ID alone. The message is checked for the
                      // table's name, KEYWORD, not for the field's.
                      writeRawTable(d + "KEYWORD.DB", schemaWithout(KeywordSchema, "Keyword", "TEXT"),
                                    withoutColumn(goodKeywords(), 1));
                  },
                  StartUp::Ends, false, "KEYWORD"});
    cases.insert("extra fields everywhere", {[](const QString& d) {
                                                 // The additional fields come last, so the known ones
                                                 // keep their positions and a reader that goes by
                                                 // position still finds them.
                                                 writeRawTable(d + "ARTICLE.DB", schemaWithExtras(ArticleSchema),
                                                               withExtraColumns(goodArticles()));
                                                 writeRawTable(d + "AUTHOR.DB", schemaWithExtras(AuthorSchema),
                                                               withExtraColumns(goodAuthors()));
                                                 writeRawTable(d + "KEYWORD.DB", schemaWithExtras(KeywordSchema),
                                                               withExtraColumns(goodKeywords()));
                                             },
                                             StartUp::Clean, true, {}});

    // Values.
    cases.insert("text in integer fields",
                 {[](const QString& d) {
                      // The first row has words where numbers belong, the second has digits stored
                      // as text, so values that can be read as numbers and values that cannot are
                      // both covered.
                      articlesFollowedBy(d, {{"seven", "Article", "", "Text ids", "two", "x", "y", "nine", "p.4", "S"},
                                             {"8", "Tip", "", "Digits as text", "2", "0", "0", "4", "12", "S"}});
                      QList<QVariantList> authors = goodAuthors();
                      authors << QVariantList{"four", "Text Id", "Bio."};
                      writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                      QList<QVariantList> keywords = goodKeywords();
                      // Uses the same text id as the first bad article above, so the two could
                      // only be joined as text.
                      keywords << QVariantList{"seven", "Orphan"};
                      writeRawTable(d + "KEYWORD.DB", KeywordSchema, keywords);
                  },
                  StartUp::Clean, true, {}});
    cases.insert("NULL everywhere", {[](const QString& d) {
                                         // An invalid QVariant stands for NULL; the article row
                                         // needs ten of them, one for each column.
                                         const QVariant n;
                                         articlesFollowedBy(d, {{n, n, n, n, n, n, n, n, n, n}});
                                         QList<QVariantList> authors = goodAuthors();
                                         authors << QVariantList{n, n, n};
                                         writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                                         QList<QVariantList> keywords = goodKeywords();
                                         // The second row belongs to the existing article 1, so a
                                         // NULL keyword also turns up for an article that can be
                                         // shown.
                                         keywords << QVariantList{n, n} << QVariantList{1, n};
                                         writeRawTable(d + "KEYWORD.DB", KeywordSchema, keywords);
                                     },
                                     StartUp::Clean, true, {}});
    cases.insert("only NULL rows", {[](const QString& d) {
                                        const QVariant n;
                                        // No good row comes first here, so start-up itself has to
                                        // cope with a NULL issue, page and id, and still without a
                                        // message.
                                        writeRawTable(d + "ARTICLE.DB", ArticleSchema, {{n, n, n, n, n, n, n, n, n, n}});
                                        writeRawTable(d + "AUTHOR.DB", AuthorSchema, {{n, n, n}});
                                        writeRawTable(d + "KEYWORD.DB", KeywordSchema, {{n, n}});
                                    },
                                    StartUp::Clean, true, {}});
    cases.insert("negative and huge article ids",
                 {[](const QString& d) {
                      // The shift needs qint64, as 1 << 40 does not fit an int. 2 to the power of
                      // 40 is 1,099,511,627,776, which a 32-bit id would cut to 0. The authors are
                      // good ones or 0, so no message about an author may come.
                      articlesFollowedBy(d, {article(-7, "Article", 4, 1, 1), article(qint64(1) << 40, "Tip", 4, 2, 2),
                                             article(-(qint64(1) << 40), "Tip", -3, 3, 0),
                                             article(std::numeric_limits<qint64>::max(), "Disk", 4, 4, 0)});
                  },
                  StartUp::Clean, true, {}});
    cases.insert("negative and huge author ids",
                 {[](const QString& d) {
                      // Start-up stays clean because the good articles come first; the message is
                      // due later, hence quiet is false. Article 6 pairs a bad first author with a
                      // good second one.
                      articlesFollowedBy(d, {article(6, "Article", 4, 1, -1, 2), article(7, "Article", 4, 2, qint64(1) << 40),
                                             article(8, "Article", 4, 3, std::numeric_limits<qint64>::min())});
                      QList<QVariantList> authors = goodAuthors();
                      authors << QVariantList{-5, "Negative Id", "Bio."} << QVariantList{qint64(1) << 40, "Huge Id", ""};
                      writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                  },
                  StartUp::Clean, false, "is not in the author directory"});
    cases.insert("author id beyond AUTHOR", {[](const QString& d) {
                                                 // Author 99 is far outside the table, while author
                                                 // 4, in the third place of article 7, is just one
                                                 // past the last id. The message checked is the one
                                                 // for 99.
                                                 articlesFollowedBy(d, {article(6, "Article", 4, 1, 99), article(7, "Article", 4, 2, 1, 2, 4)});
                                             },
                                             StartUp::Clean, false, "Author 99 is not in the author directory"});
    cases.insert("first article's author beyond AUTHOR",
                 {[](const QString& d) {
                      QList<QVariantList> rows = goodArticles();
                      // The same bad author as in the case before, but in the very first article,
                      // which start-up meets at once. The program is therefore expected to end
                      // instead of reporting it later.
                      rows[0] = article(1, "Article", 1, 1, 99);
                      writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                  },
                  StartUp::Ends, false, "ListIndexError"});
    cases.insert("AUTHOR ids with a gap",
                 {[](const QString& d) {
                      // The author with id 4 stands in the third row, so id and position differ
                      // from there on. The expected message names author 4 although the table
                      // holds that id; article 7 refers to 3, the id that is left out.
                      writeRawTable(d + "AUTHOR.DB", AuthorSchema,
                                    {{1, "Ann Archer", "A."}, {2, "Bo Brand", "B."}, {4, "Di Dunn", "D."}});
                      articlesFollowedBy(d, {article(6, "Article", 4, 1, 4), article(7, "Article", 4, 2, 3)});
                  },
                  StartUp::Clean, false, "Author 4 is not in the author directory"});
    cases.insert("10 MB biography", {[](const QString& d) {
                                         QList<QVariantList> authors = goodAuthors();
                                         QString sentences;
                                         // The text of 14 characters is repeated 374,492 times to
                                         // pass 5,242,880 characters. As many x again follow
                                         // without a space or full stop, so the biography has both
                                         // countless short sentences and one enormous unbroken
                                         // one.
                                         while (sentences.size() < 5 * 1024 * 1024)
                                             sentences += QStringLiteral("Writes a lot. ");
                                         authors[0][2] = sentences + QString(5 * 1024 * 1024, QLatin1Char('x'));
                                         writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                                     },
                                     StartUp::Clean, true, {}});
    cases.insert("100,000-character title", {[](const QString& d) {
                                                 QList<QVariantList> rows = goodArticles();
                                                 rows[0][3] = QString(100000, QLatin1Char('T'));
                                                 // The long title sits in article 1 and an equally
                                                 // long summary in article 2, so the two sizes are
                                                 // met separately.
                                                 rows[1][9] = QString(100000, QLatin1Char('S'));
                                                 writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                                             },
                                             StartUp::Clean, true, {}});
    cases.insert("invalid UTF-8", {[](const QString& d) {
                                       QList<QVariantList> rows = goodArticles();
                                       // The bad bytes are spread over title and summary of
                                       // article 1, the type of article 2 and the directory of
                                       // article 3, so that every text column of ARTICLE is hit.
                                       rows[0][3] = InvalidUtf8;
                                       rows[0][9] = InvalidUtf8;
                                       rows[1][1] = InvalidUtf8;
                                       rows[2][2] = InvalidUtf8;
                                       writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                                       QList<QVariantList> authors = goodAuthors();
                                       authors[0][1] = InvalidUtf8;
                                       // The full stop between the two bad pieces gives code that
                                       // splits a biography into sentences malformed text on both
                                       // sides of the split.
                                       authors[1][2] = InvalidUtf8 + ". " + InvalidUtf8;
                                       writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                                       QList<QVariantList> keywords = goodKeywords();
                                       // The second keyword is a single bad byte, so nothing
                                       // readable is left of it, whereas the first still has good
                                       // text around the bad bytes.
                                       keywords << QVariantList{1, InvalidUtf8} << QVariantList{2, QByteArray("\xFF")};
                                       writeRawTable(d + "KEYWORD.DB", KeywordSchema, keywords);
                                   },
                                   StartUp::Clean, true, {}});
    return cases;
}


} // namespace vantry::testing
