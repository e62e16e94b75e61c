/*
 * Implements the build command, which turns three CSV files into the tables of a collection. The
 * options are checked first, then the import returns the complete data in memory, and after that
 * the data is written to the directory. An exception from the import therefore skips the write
 * altogether. Both steps report to the same progress line, which is cleared before the summary is
 * printed.
 */
#include "collection/CsvImport.h"
#include "collection/TerminalProgress.h"
#include "collection/ToolCommand.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace vantry {
namespace {

const QCommandLineOption Articles(QStringLiteral("articles"), QStringLiteral("The articles, one a line."),
                                  QStringLiteral("FILE"));
const QCommandLineOption Authors(QStringLiteral("authors"), QStringLiteral("The authors, one a line."),
                                 QStringLiteral("FILE"));
const QCommandLineOption Keywords(QStringLiteral("keywords"), QStringLiteral("The keywords, one article's keyword a line."),
                                  QStringLiteral("FILE"));

int runBuild(const ToolInvocation& call)
{
    // The first option missing in this order is the one named, so a call with none of them
    // complains about --articles.
    for (const QCommandLineOption* option : {&Articles, &Authors, &Keywords})
        if (!call.parser.isSet(*option))
            throw UsageError(QStringLiteral("missing --%1 FILE").arg(option->names().first()));
    int fromStandardInput = 0;
    // Each comparison adds 0 or 1: "--articles - --authors -" makes 2 and is refused, because
    // standard input can be read to its end just once.
    for (const QCommandLineOption* option : {&Articles, &Authors, &Keywords})
        fromStandardInput += call.parser.value(*option) == QLatin1String("-");
    if (fromStandardInput > 1)
        throw UsageError(QStringLiteral("only one of the three files can be - (standard input)"));
    const QString dir = call.arguments.first();
    TerminalProgress progress;
    const CollectionData data = importCsvCollection(call.parser.value(Articles), call.parser.value(Authors),
                                                    call.parser.value(Keywords), progress.report());
    writeCollection(dir, data, progress.report());
    // Nothing before this call writes to the directory, so it has to stay after the import.
    progress.clear();
    call.out << "Wrote " << data.articles.size() << " articles, " << data.authors.size() << " authors and "
             << data.keywords.size() << " keywords into " << dir << "\n";
    return 0;
}

} // namespace

ToolCommand buildCommand()
{
    return {
        QStringLiteral("build"),
        QStringLiteral("--articles FILE --authors FILE --keywords FILE DIR"),
        QStringLiteral("Writes ARTICLE.DB, AUTHOR.DB and KEYWORD.DB into DIR from CSV files."),
        QStringLiteral("Writes ARTICLE.DB, AUTHOR.DB and KEYWORD.DB into DIR from three CSV files\n"
                       "(RFC 4180, UTF-8), each with a header line naming the fields; one of them may\n"
                       "be - for standard input. Every line is checked first; a fault names its file,\n"
                       "line and field, and leaves DIR as it was. A file is at most 1 GiB and 10,000,000\n"
                       "records, a record at most 4 MiB, a field at most 1 MiB."),
        {Articles, Authors, Keywords},
        {{QStringLiteral("DIR"), QStringLiteral("The directory to write the tables into.")}},
        runBuild,
    };
}

} // namespace vantry
