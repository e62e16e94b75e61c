/*
 * Implements two commands: one writes a collection's text index and sums up the run, the other
 * searches that index and prints ranked matches. Each has a ToolCommand that ties its help,
 * options and arguments to a handler, runText() or runFind(). The handlers get the parsed call and
 * write results to its output stream; a wrong directory or option value is thrown as an error,
 * while PDFs that could not be read are listed on the error stream and make the exit status 1.
 */
#include "collection/TextCommands.h"
#include "collection/CollectionTool.h"
#include "collection/TerminalProgress.h"
#include "collection/ToolCommand.h"
#include "fulltext/TextIndex.h"
#include "collection/TextIndexBuild.h"
#include "fulltext/TextSearch.h"
#include "platform/Error.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <climits>

namespace vantry {
namespace {

// An empty list prints nothing, not even its heading, so a run without problems shows just the
// summary.
void listProblems(QTextStream& out, const char* heading, const QStringList& items)
{
    if (items.isEmpty())
        return;
    out << heading << " (" << items.size() << "):\n";
    for (const QString& item : items)
        out << "  " << item << "\n";
}

QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // simplified() turns each run of white space, line breaks included, into one blank and trims
    // the ends: "A\n  B " becomes "A B". A title or snippet can thus add neither a column nor a
    // line to the output.
    return line.simplified();
}

const QCommandLineOption Full(QStringLiteral("full"), QStringLiteral("Read every PDF again, not only the changed ones."));
const QCommandLineOption Limit(QStringLiteral("limit"), QStringLiteral("Print at most N matches."), QStringLiteral("N"));

// Returns 1 when a PDF that is there could not be read, else 0. Missing PDFs and those without
// text are listed but leave the status at 0.
int runText(const ToolInvocation& call)
{
    const QString dir = call.arguments.first();
    if (!QFileInfo(dir).isDir())
        throw Error(kind::File, QStringLiteral("%1 is not a directory").arg(QDir::toNativeSeparators(dir)));
    QElapsedTimer clock;
    clock.start();
    TerminalProgress progress;
    const TextIndexReport report = writeTextIndex(dir, call.parser.isSet(Full), [&](int at, int count, const TextDocument&) {
        progress.update(QStringLiteral("Reading PDFs"), at, count);
    });
    // The progress line stands on standard error, often the same terminal as the output, so it has
    // to go before the first result is printed.
    progress.clear();
    // The time covers the whole of writeTextIndex(), so writing and compacting the index count as
    // well as reading the PDFs.
    const double seconds = clock.elapsed() / 1000.0;
    QTextStream& out = call.out;
    // Missing PDFs are the collection's state (check lists them too); one that is there but cannot be read is a failure.
    listProblems(out, "Missing PDFs, their articles have no text", report.missing);
    listProblems(out, "PDFs without text (scanned pages?)", report.textless);
    out << "Wrote " << QDir::toNativeSeparators(QDir(dir).filePath(kTextIndexFileName)) << ": " << report.articles
        << " articles from " << report.documents << " documents";
    if (report.incremental)
        out << " (updated: " << report.documentsRead << (report.documentsRead == 1 ? " document" : " documents") << " read again, the others kept)";
    else
        out << " (built anew: " << report.documentsRead << (report.documentsRead == 1 ? " document" : " documents") << " read)";
    out << ", " << report.pagesRead << " pages in " << QString::number(seconds, 'f', 1) << " s, "
        << QString::number(report.indexBytes / 1e6, 'f', 1) << " MB.\n";
    if (report.removedOld)
        out << "Removed the old " << kOldTextIndexFileName << ", which this version does not read.\n";
    // A document that could not be read is a failure, though the index holds all the others.
    const qsizetype failed = report.unreadable.size();
    if (failed == 0)
        return 0;
    // The two streams may end up in one place; flushing here keeps the summary above the failures.
    out.flush();
    for (const QString& problem : report.unreadable)
        call.err << "vantry-collection: " << problem << ", its articles have no text\n";
    // The total counts all documents of the collection, also those kept from the old index and not
    // read in this run.
    call.err << "vantry-collection: " << failed << " of " << report.documents << " documents could not be read\n";
    return 1;
}

// Relies on two arguments being there, in the order findCommand() lists them: the directory, then
// the text.
int runFind(const ToolInvocation& call)
{
    // Without --limit the bound is the largest int, which in effect prints all matches. A limit of
    // 0 is valid and prints none.
    int limit = INT_MAX;
    if (call.parser.isSet(Limit)) {
        bool ok = false;
        limit = call.parser.value(Limit).toInt(&ok);
        if (!ok || limit < 0)
            throw UsageError(QStringLiteral("--limit takes a whole number from 0"));
    }
    const QString& dir = call.arguments[0];
    if (!QFileInfo(dir).isDir())
        throw Error(kind::File, QStringLiteral("%1 is not a directory").arg(QDir::toNativeSeparators(dir)));
    // The Find window's search and order: every match ranked, the first `limit` shown.
    TextSearch search(dir);
    if (!search.setText(call.arguments[1]))
        return 0;
    // Kept in a variable, since both iterators below must come from the same vector.
    const std::vector<qint32> ranked = search.rankedIds();
    QList<qint32> shown(ranked.begin(), ranked.begin() + std::min<qsizetype>(qsizetype(ranked.size()), limit));
    // Titles and snippets are fetched in batches, so they are not all held at once: 600 matches
    // are fetched as 256, 256 and 88, mid() cutting the last batch short.
    constexpr qsizetype Batch = 256;
    for (qsizetype at = 0; at < shown.size(); at += Batch)
        for (const TextMatch& m : search.matches(shown.mid(at, Batch), true))
            call.out << m.articleId << '\t' << m.issue << '\t' << oneLine(m.title) << '\t' << oneLine(snippetPlain(m.snippet))
                     << '\n';
    return 0;
}

} // namespace

// The values are matched by position. --full has to be in the option list, or the parser would not
// know it when runText() asks.
ToolCommand textCommand()
{
    return {
        QStringLiteral("text"),
        QStringLiteral("[--full] DIR"),
        QStringLiteral("Writes TEXT.XDB into DIR, the text of every article's PDF for Find."),
        QStringLiteral("Writes TEXT.XDB into DIR, the text of every article's PDF, which the program's\n"
                       "Find searches. Run again after PDFs changed, it reads only those."),
        {Full},
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory, with its vantrycd.ini.")}},
        runText,
    };
}

ToolCommand findCommand()
{
    return {
        QStringLiteral("find"),
        QStringLiteral("[--limit N] DIR [--] TEXT"),
        QStringLiteral("Prints the articles whose text holds every word of TEXT, best first."),
        QStringLiteral("Prints the articles whose text in TEXT.XDB holds every word of TEXT, best first,\n"
                       "in the order Find shows them, one a line with tabs between: article id, issue,\n"
                       "title and snippet. TEXT is read as Find reads it: \"phrases\", prefix*, AND, OR,\n"
                       "NOT, -word, title:, author:, keyword:. Exit status 0 also when nothing matches.\n"
                       "TEXT may begin with a dash: after DIR it is taken as text unless it names an\n"
                       "option; after -- always."),
        {Limit},
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory, with its TEXT.XDB.")},
         {QStringLiteral("TEXT"), QStringLiteral("The words to find."), false}},
        runFind,
    };
}

// Puts the command's name back in front, as runCollectionTool() takes it together with the
// arguments.
int runTextCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runCollectionTool(QStringList{QStringLiteral("text")} + arguments, out, err);
}

int runFindCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runCollectionTool(QStringList{QStringLiteral("find")} + arguments, out, err);
}

} // namespace vantry
