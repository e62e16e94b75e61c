#include "collection/QueryCommand.h"
#include "core/QueryStatement.h"
#include "data/AuthorDirectory.h"
#include "data/FieldNames.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace vantry {
namespace {

const QStringList ListedFields = {field::ArticleId, field::Issue,
                                  field::PageNumber, field::ArticleType,
                                  field::Title};

// One article a line, whatever the stored text holds.
QString oneLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n\\x{2028}\\x{2029}]"));
    return text.replace(breaks, QStringLiteral(" "));
}

bool readNumber(const QString& text, qint64& number)
{
    bool ok = false;
    number = text.toLongLong(&ok);
    return ok;
}

} // namespace

int runQueryCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("article type"), QStringLiteral("TYPE"));
    const QCommandLineOption issue(QStringLiteral("issue"), QStringLiteral("issue number"), QStringLiteral("N"));
    const QCommandLineOption author(QStringLiteral("author-id"), QStringLiteral("author id"), QStringLiteral("ID"));
    const QCommandLineOption keyword(QStringLiteral("keyword"), QStringLiteral("keyword"), QStringLiteral("KEYWORD"));
    const QCommandLineOption search(QStringLiteral("search"), QStringLiteral("text inside keywords"),
                                    QStringLiteral("TEXT"));
    parser.addOptions({type, issue, author, keyword, search});
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("database directory"));
    const QString usage = QStringLiteral(
        "usage: query DIR [--type TYPE] [--issue N] [--author-id ID] [--keyword KEYWORD] [--search TEXT]");

    if (!parser.parse(QStringList{QStringLiteral("query")} + args)) {
        err << parser.errorText() << '\n' << usage << '\n';
        return 2;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        err << usage << '\n';
        return 2;
    }

    QueryCriteria criteria;
    if (parser.isSet(type)) {
        criteria.type = true;
        criteria.typeText = parser.value(type);
    }
    if (parser.isSet(issue)) {
        qint64 n = 0;
        if (!readNumber(parser.value(issue), n) || n < 1 || n > 100) {
            err << "--issue takes a whole number from 1 to 100\n";
            return 2;
        }
        criteria.issue = true;
        criteria.issueText = QString::number(n);
    }
    if (parser.isSet(author)) {
        qint64 id = 0;
        if (!readNumber(parser.value(author), id)) {
            err << "--author-id takes a whole number\n";
            return 2;
        }
        criteria.author = true;
        criteria.authorId = id;
    }
    if (parser.isSet(keyword)) {
        criteria.keyword = true;
        criteria.keywordText = parser.value(keyword);
    }
    if (parser.isSet(search)) {
        // The dialog's search box shows capitals only.
        criteria.search = true;
        criteria.searchText = parser.value(search).toUpper();
    }

    const BuiltStatement statement = buildQueryStatement(criteria);
    for (const QString& line : statement.lines)
        out << line << '\n';

    try {
        Query query;
        query.setDatabaseDir(positional.first());
        query.setSql(statement.lines);
        query.open();
        out << ListedFields.join(QLatin1Char('\t')) << '\n';
        const int rows = query.rowCount();
        for (int row = 0; row < rows; ++row) {
            QStringList cells;
            for (const QString& field : ListedFields)
                cells << oneLine(query.valueAt(row, field).toString());
            out << cells.join(QLatin1Char('\t')) << '\n';
        }
        out << rows << (rows == 1 ? " article\n" : " articles\n");
    } catch (const std::exception& e) {
        out.flush();
        err << kindAndMessageOf(e) << '\n';
        return 1;
    }
    return 0;
}

} // namespace vantry
