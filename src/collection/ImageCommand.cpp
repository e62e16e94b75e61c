/*
 * Puts the image command together: its help text, its option and the function that runs it. The
 * run goes through gates in order: the label, the collection check, then the names the image can
 * carry. Only when none of them stops it does writeDiscImage run. A bad label is thrown as a
 * UsageError, while found problems give exit status 1 with the list on standard output and one
 * closing line on standard error.
 */
#include "collection/CollectionCheck.h"
#include "collection/DiscImage.h"
#include "collection/TerminalProgress.h"
#include "collection/ToolCommand.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace vantry {
namespace {

// One object serves twice: imageCommand lists it among the options and runImage looks its value up
// with it, so name and default cannot drift apart.
const QCommandLineOption Label(QStringLiteral("label"), QStringLiteral("The volume label (default KALMORA)."),
                               QStringLiteral("LABEL"), QStringLiteral("KALMORA"));

int runImage(const ToolInvocation& call)
{
    const QString dir = call.arguments[0];
    const QString imageFile = call.arguments[1];
    const QString label = call.parser.value(Label);
    // Tested first, so a mistyped label is refused before the collection is looked at.
    if (!isValidVolumeLabel(label))
        throw UsageError(QStringLiteral("--label takes 1 to 32 of the characters A-Z, a-z, 0-9, _ and -"));
    // A disc is final: what the check finds is mended before it is made.
    TerminalProgress progress;
    const CheckFindings findings = checkCollection(dir, progress.report());
    progress.clear();
    // Problem lists are the report, on standard output as check's and text's
    // are; the failure itself is one line on standard error.
    if (!findings.isEmpty())
        call.out << checkReportText(dir, findings);
    // Findings without an error among them are printed above but do not stop the image.
    if (errorCount(findings) > 0) {
        // Flushed so that the report comes before the error line where both streams share a
        // terminal.
        call.out.flush();
        call.err << "vantry-collection: no image written: the collection check found problems\n";
        return 1;
    }
    // Holds errors only, so a symbolic link within the collection, a mere warning, does not end
    // the command here.
    const QStringList problems = namesTheImageCannotHold(dir);
    if (!problems.isEmpty()) {
        call.out << "Names the image cannot hold as they are (" << problems.size() << "):\n";
        for (const QString& p : problems)
            call.out << "  " << p << "\n";
        call.out.flush();
        call.err << "vantry-collection: no image written: it cannot hold some names as they are\n";
        return 1;
    }
    // What xorriso warns of is shown, never swallowed.
    for (const QString& warning : writeDiscImage(dir, imageFile, label))
        call.err << "vantry-collection: xorriso: " << warning << "\n";
    call.out << "Wrote the image " << imageFile << " of " << dir << "\n";
    return 0;
}

} // namespace

ToolCommand imageCommand()
{
    return {
        QStringLiteral("image"),
        QStringLiteral("[--label LABEL] DIR OUT.iso"),
        QStringLiteral("Writes DIR as an ISO 9660 disc image with Rock Ridge and Joliet names."),
        QStringLiteral("Checks the collection in DIR as the check command does, then writes it as an\n"
                       "ISO 9660 image with Rock Ridge and Joliet names through xorriso, without a\n"
                       "leftover $$TEMP directory. Nothing is written when the check finds problems."),
        {Label},
        {{QStringLiteral("DIR"), QStringLiteral("The collection's directory.")},
         {QStringLiteral("OUT.iso"), QStringLiteral("The image file to write.")}},
        runImage,
    };
}

} // namespace vantry
