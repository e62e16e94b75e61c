/*
 * Implements the cite command, which prints the selected articles as citations in one of several
 * formats. The format and criteria are read from the parser before the collection is opened, then
 * the authors are loaded and the query runs over the same directory. A reader joins query rows
 * with author names, and the records go out one at a time between a head and a tail that depend on
 * the format. The separate entry point at the end goes through the general tool dispatch.
 */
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
#include <QTextStream>

namespace vantry {
namespace {

const QCommandLineOption Format(QStringLiteral("format"),
                                QStringLiteral("ris, bibtex, csl-json (or json: a CSL-JSON list), csv or text (one\n"
                                               "reference a line in the Chicago author-date style, the default)."),
                                QStringLiteral("FORMAT"), QStringLiteral("text"));

int runCite(const ToolInvocation& call)
{
    CitationFormat chosen = CitationFormat::Text;
    // Without --format the parser returns the option's default, "text", so this lookup fails just
    // for a name the user typed.
    if (!citationFormatFromName(call.parser.value(Format), chosen))
        throw UsageError(QStringLiteral("--format takes ris, bibtex, csl-json (json), csv or text"));
    const QueryCriteria criteria = readQueryCriteria(call.parser);
    const QString dir = call.arguments.first();

    AuthorList authors;
    loadAuthorDirectory(authors, dir);
    Query query;
    query.setDatabaseDir(dir);
    query.setQuery(ArticleQuery::matching(criteria));
    query.open();
    const int rows = query.rowCount();
    CitedArticleReader reader(query, authors);
    // Head and tail are told whether the list is empty, since an empty list still has to be well
    // formed in a format such as a JSON array.
    call.out << citationListHead(chosen, rows == 0);
    // Once output is lost the rest would be lost too.
    for (int row = 0; row < rows && call.out.status() == QTextStream::Ok; ++row) {
        // The separator goes before every record but the first: three rows give two separators and
        // none trails.
        if (row > 0)
            call.out << citationSeparator(chosen);
        call.out << citationRecord(reader.at(row), chosen);
    }
    call.out << citationListTail(chosen, rows == 0);
    return 0;
}

} // namespace

ToolCommand citeCommand()
{
    return {
        QStringLiteral("cite"),
        QStringLiteral("[--format ris|bibtex|csl-json|json|csv|text] [--type TYPE] [--issue N] [--author-id ID] [--keyword KEYWORD] "
                       "[--search TEXT] DIR"),
        QStringLiteral("Prints the citation of every article the criteria select."),
        QStringLiteral("Prints the citation of every article the criteria select, in the order the\n"
                       "program shows them: RIS or BibTeX records with a blank line between them, a\n"
                       "CSL JSON array, CSV with a header line, or one reference a line. Control\n"
                       "characters and line separators in the stored texts become spaces. The\n"
                       "criteria are those of the query command."),
        QList<QCommandLineOption>{Format} + queryCriteriaOptions(),
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory.")}},
        runCite,
    };
}

int runCiteCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // The command word is put back in front, so "--format ris DIR" is parsed as "cite --format ris
    // DIR", just as from the command line.
    return runCollectionTool(QStringList{QStringLiteral("cite")} + args, out, err);
}

} // namespace vantry
