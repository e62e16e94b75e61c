/*
 * Turns command-line options into query criteria, prints the statement they compose and lists the
 * articles they match. runQuery() checks the format first, then has readQueryCriteria() turn the
 * options into a QueryCriteria, which feeds both the printed statement and the query that is run.
 * A bad value throws UsageError before anything is printed. The criteria options stand apart from
 * --format, so that other commands can share them through queryCriteriaOptions() and
 * readQueryCriteria().
 */
#include "collection/QueryCommand.h"
#include "collection/CollectionCheck.h"
#include "collection/CollectionTool.h"
#include "collection/ToolCommand.h"
#include "core/QueryStatement.h"
#include "data/AuthorDirectory.h"
#include "data/FieldNames.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace vantry {
namespace {

// The column order of text and tsv, and the keys of the JSON objects. articleJson() takes a field
// for a number unless it is named there as text, so a text field added here must be named there
// too.
const QStringList ListedFields = {field::ArticleId, field::Issue,
                                  field::PageNumber, field::ArticleType,
                                  field::Title};

// One article a line, whatever the stored text holds.
QString oneLine(QString text)
{
    // Each break becomes a blank of its own, so the pair \r\n leaves two. A tab counts as well,
    // since it parts the columns.
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n\\x{2028}\\x{2029}]"));
    return text.replace(breaks, QStringLiteral(" "));
}

// False for empty text, for anything but a decimal number and for one past 64 bits; `number` is
// then 0, so callers look at the result first.
bool readNumber(const QString& text, qint64& number)
{
    bool ok = false;
    number = text.toLongLong(&ok);
    return ok;
}

const QCommandLineOption Type(QStringLiteral("type"), QStringLiteral("Articles of this type: Article, Review, Tip, Clinic, Disk or Misc."),
                              QStringLiteral("TYPE"));
const QCommandLineOption Issue(QStringLiteral("issue"), QStringLiteral("Articles of this issue, 1 to 100."), QStringLiteral("N"));
const QCommandLineOption Author(QStringLiteral("author-id"), QStringLiteral("Articles by the author of this id."),
                                QStringLiteral("ID"));
const QCommandLineOption Keyword(QStringLiteral("keyword"), QStringLiteral("Articles with this keyword."),
                                 QStringLiteral("KEYWORD"));
const QCommandLineOption Search(QStringLiteral("search"), QStringLiteral("Articles with a keyword holding this text."),
                                QStringLiteral("TEXT"));

const QCommandLineOption Format(QStringLiteral("format"),
                                QStringLiteral("text (the statement, the articles and their count, the default), tsv "
                                               "(the field names and the articles) or json (an array of the articles)."),
                                QStringLiteral("FORMAT"), QStringLiteral("text"));

// One article as a JSON object named by the table's fields, its numbers as numbers.
QByteArray articleJson(const Query& query, int row)
{
    // QJsonObject keeps its keys sorted, so they come out in that order and not in that of
    // ListedFields. A null number is written as null, where toLongLong() would make it 0; a null
    // text becomes an empty string.
    QJsonObject article;
    for (const QString& field : ListedFields) {
        const QVariant value = query.valueAt(row, field);
        if (field == field::ArticleType || field == field::Title)
            article.insert(field, value.toString());
        else
            article.insert(field, value.isNull() ? QJsonValue() : QJsonValue(value.toLongLong()));
    }
    // The compact form puts the object on one line, as line breaks within a title are escaped.
    return QJsonDocument(article).toJson(QJsonDocument::Compact);
}

int runQuery(const ToolInvocation& call)
{
    const QString format = call.parser.value(Format);
    const bool text = format == QLatin1String("text"), json = format == QLatin1String("json");
    if (!text && !json && format != QLatin1String("tsv"))
        throw UsageError(QStringLiteral("--format takes text, tsv or json"));
    const QueryCriteria criteria = readQueryCriteria(call.parser);
    const BuiltStatement statement = buildQueryStatement(criteria);
    if (text)
        for (const QString& line : statement.lines)
            call.out << line << '\n';

    // In text format the statement has been written by now, so it is shown even when running it
    // fails.
    Query query;
    query.setDatabaseDir(call.arguments.first());
    query.setQuery(ArticleQuery::matching(criteria));
    query.open();
    const int rows = query.rowCount();
    if (json) {
        // Written as the rows come, so a large collection is never held whole.
        call.out << '[';
        // Two rows give "[", one line for each object with a comma after the first, then "]"; no
        // rows give "[]". A stream that fails, as on a closed pipe, ends the loop and spares
        // fetching the remaining rows.
        for (int row = 0; row < rows && call.out.status() == QTextStream::Ok; ++row)
            call.out << (row == 0 ? "\n" : ",\n") << QString::fromUtf8(articleJson(query, row));
        call.out << (rows == 0 ? "]\n" : "\n]\n");
        return 0;
    }
    call.out << ListedFields.join(QLatin1Char('\t')) << '\n';
    for (int row = 0; row < rows && call.out.status() == QTextStream::Ok; ++row) {
        QStringList cells;
        for (const QString& field : ListedFields)
            cells << oneLine(query.valueAt(row, field).toString());
        call.out << cells.join(QLatin1Char('\t')) << '\n';
    }
    // tsv leaves the count out, so that each line after the header is an article.
    if (text)
        call.out << rows << (rows == 1 ? " article\n" : " articles\n");
    return 0;
}

} // namespace

QList<QCommandLineOption> queryCriteriaOptions()
{
    return {Type, Issue, Author, Keyword, Search};
}

// A flag beside each value tells a criterion that was given from one left out, so an empty
// --keyword still counts as given.
QueryCriteria readQueryCriteria(const QCommandLineParser& parser)
{
    QueryCriteria criteria;
    if (parser.isSet(Type)) {
        // One of the six as the tables write it, in any letter case.
        const QString given = parser.value(Type);
        const auto known = std::find_if(articleTypes().cbegin(), articleTypes().cend(), [&](const QString& type) {
            return type.compare(given, Qt::CaseInsensitive) == 0;
        });
        // Built from the list itself: types A, B and C would read "A, B or C".
        if (known == articleTypes().cend())
            throw UsageError(QStringLiteral("--type takes %1 or %2")
                                 .arg(articleTypes().mid(0, articleTypes().size() - 1).join(QStringLiteral(", ")),
                                      articleTypes().last()));
        criteria.type = true;
        // The list's own spelling goes into the criteria, not the user's: review is taken as
        // Review.
        criteria.typeText = *known;
    }
    if (parser.isSet(Issue)) {
        qint64 n = 0;
        if (!readNumber(parser.value(Issue), n) || n < 1 || n > 100)
            throw UsageError(QStringLiteral("--issue takes a whole number from 1 to 100"));
        criteria.issue = true;
        // Written back from the number, so 007 becomes 7.
        criteria.issueText = QString::number(n);
    }
    if (parser.isSet(Author)) {
        qint64 id = 0;
        if (!readNumber(parser.value(Author), id))
            throw UsageError(QStringLiteral("--author-id takes a whole number"));
        criteria.author = true;
        criteria.authorId = id;
    }
    if (parser.isSet(Keyword)) {
        criteria.keyword = true;
        criteria.keywordText = parser.value(Keyword);
    }
    if (parser.isSet(Search)) {
        // The dialog's search box shows capitals only.
        criteria.search = true;
        criteria.searchText = parser.value(Search).toUpper();
    }
    return criteria;
}

// An option the handler asks the parser for must be listed here: QCommandLineParser warns about an
// undeclared one and takes it as not set.
ToolCommand queryCommand()
{
    return {
        QStringLiteral("query"),
        QStringLiteral("[--format text|tsv|json] [--type TYPE] [--issue N] [--author-id ID] [--keyword KEYWORD] "
                       "[--search TEXT] DIR"),
        QStringLiteral("Prints the statement for the criteria, then the matching articles."),
        QStringLiteral("Prints the statement the query dialog composes for the criteria given, then\n"
                       "runs it on the collection in DIR and prints the matching articles, one a\n"
                       "line with tabs between the fields, and their count. For a script,\n"
                       "--format tsv prints only the field names and the articles, --format json\n"
                       "only an array of the articles."),
        QList<QCommandLineOption>{Format} + queryCriteriaOptions(),
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory.")}},
        runQuery,
    };
}

int runQueryCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCollectionTool(QStringList{QStringLiteral("query")} + args, out, err);
}

} // namespace vantry
