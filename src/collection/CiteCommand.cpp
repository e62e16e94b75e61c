#include "collection/CiteCommand.h"
#include "collection/CollectionTool.h"
#include "collection/QueryCommand.h"
#include "collection/ToolCommand.h"
#include "core/Citation.h"
#include "core/QueryStatement.h"
#include "data/AuthorDirectory.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QTextStream>

namespace vantry {
namespace {

const QCommandLineOption Format(QStringLiteral("format"),
                                QStringLiteral("ris, bibtex, json (a CSL-JSON list) or text (one reference a line, "
                                               "the default)."),
                                QStringLiteral("FORMAT"), QStringLiteral("text"));

int runCite(const ToolInvocation& call)
{
    CitationFormat chosen = CitationFormat::Text;
    const bool json = call.parser.value(Format) == QLatin1String("json");
    if (!json && !citationFormatFromName(call.parser.value(Format), chosen))
        throw UsageError(QStringLiteral("--format takes ris, bibtex, json or text"));
    const QueryCriteria criteria = readQueryCriteria(call.parser);
    const QString dir = call.arguments.first();

    AuthorList authors;
    LoadAuthorDirectory(authors, dir);
    Query query;
    query.setDatabaseDir(dir);
    query.setSql(buildQueryStatement(criteria).lines);
    query.open();
    const int rows = query.rowCount();
    // Once output is lost the rest would be lost too.
    if (json) {
        // One item a line as the rows come, so a large collection is never held whole.
        call.out << '[';
        for (int row = 0; row < rows && call.out.status() == QTextStream::Ok; ++row)
            call.out << (row == 0 ? "\n" : ",\n")
                     << QString::fromUtf8(QJsonDocument(cslJsonItem(citedArticleAt(query, row, authors)))
                                              .toJson(QJsonDocument::Compact));
        call.out << (rows == 0 ? "]\n" : "\n]\n");
        return 0;
    }
    for (int row = 0; row < rows && call.out.status() == QTextStream::Ok; ++row) {
        if (row > 0 && chosen != CitationFormat::Text)
            call.out << '\n';
        call.out << citationRecord(citedArticleAt(query, row, authors), chosen);
    }
    return 0;
}

} // namespace

ToolCommand citeCommand()
{
    return {
        QStringLiteral("cite"),
        QStringLiteral("[--format ris|bibtex|json|text] [--type TYPE] [--issue N] [--author-id ID] [--keyword KEYWORD] "
                       "[--search TEXT] DIR"),
        QStringLiteral("Prints the citation of every article the criteria select."),
        QStringLiteral("Prints the citation of every article the criteria select, in the order the\n"
                       "program shows them: RIS or BibTeX records with a blank line between them, a\n"
                       "CSL-JSON list, or one reference a line. The criteria are those of the query\n"
                       "command."),
        QList<QCommandLineOption>{Format} + queryCriteriaOptions(),
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory.")}},
        runCite,
    };
}

int runCiteCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCollectionTool(QStringList{QStringLiteral("cite")} + args, out, err);
}

} // namespace vantry
