/*
 * Defines the check command, which inspects a collection directory and reports what it finds.
 * runCheck gathers all findings first, then prints them as text or JSON and turns the error count
 * into the exit status.
 */
#include "collection/CollectionCheck.h"
#include "collection/TerminalProgress.h"
#include "collection/ToolCommand.h"
#include "platform/Error.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace vantry {
namespace {

// Shared by the option list in checkCommand and the test in runCheck.
const QCommandLineOption Json(QStringLiteral("json"),
                              QStringLiteral("Write the report as one JSON object: directory, clean, total, counts, findings."));

// The output format has no effect on the exit status: an error count of 0 returns 0, and a count
// of 3 returns 1.
int runCheck(const ToolInvocation& call)
{
    const QString dir = call.arguments.first();
    // Also true for a path that does not exist, so both cases give the same message.
    if (!QFileInfo(dir).isDir())
        throw Error(kind::File, QStringLiteral("%1 is not a directory").arg(QDir::toNativeSeparators(dir)));
    TerminalProgress progress;
    const CheckFindings findings = checkCollection(dir, progress.report());
    // Cleared before the report is written, so the two do not mix on a terminal.
    progress.clear();
    if (call.parser.isSet(Json))
        call.out << QString::fromUtf8(checkReportJson(dir, findings));
    else
        call.out << checkReportText(dir, findings);
    return errorCount(findings) == 0 ? 0 : 1;
}

} // namespace

ToolCommand checkCommand()
{
    return {
        QStringLiteral("check"),
        QStringLiteral("[--json] DIR"),
        QStringLiteral("Reads the collection in DIR as the program does and lists what is wrong."),
        QStringLiteral("Reads the tables in DIR as the program does, and with its vantrycd.ini the PDFs\n"
                       "and disk directories they name, and lists what is wrong, grouped by kind.\n"
                       "Exit status 0 when nothing is, 1 when anything is or the check cannot run."),
        {Json},
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory.")}},
        runCheck,
    };
}

} // namespace vantry
