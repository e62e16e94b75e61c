#pragma once
#include <QCommandLineOption>
#include <QList>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;

namespace vantry {

struct QueryCriteria;

// The query dialog's criteria as options, shared by the commands that select articles.
QList<QCommandLineOption> queryCriteriaOptions();
// The criteria the parsed options name; throws UsageError for a value that is no good.
QueryCriteria readQueryCriteria(const QCommandLineParser& parser);

// vantry-collection query (its ToolCommand is queryCommand()): prints the article
// statement the query dialog would compose for the criteria, then runs it on
// the collection in DIR and prints the matching articles and their count.
// `args` start after the word "query". Returns 0 on success, 1 when the
// statement fails, 2 on a usage error.
int runQueryCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vantry
