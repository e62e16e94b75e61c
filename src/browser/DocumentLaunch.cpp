/*
 * Opens an article's PDF, trying the configured reader first and the desktop's own handler second,
 * and shows an error box when both fail; an issue past the last one gets a message before either
 * is tried.
 */
#include "browser/DocumentLaunch.h"
#include "core/DocumentName.h"
#include "core/Settings.h"
#include "widgets/MessageBoxes.h"
#include "platform/ProgramLauncher.h"

namespace vantry {

QString unableToLaunchText(const QString& program, const QString& document)
{
    return QStringLiteral("Unable to launch Acrobat Reader") + QStringLiteral("\n\nProgram: ") + program
        + QStringLiteral("\nDocument: ") + document;
}

void viewArticleDocument(const Settings& settings, const QString& articleType, qint32 issue, qint32 articleId,
                         const ReaderPlace& place)
{
    // The last issue itself still opens: with lastIssue at 100, issue 100 goes on and 101 gets the
    // message.
    if (issue > settings.lastIssue) {
        showInformation(QStringLiteral("Articles in Issue ") + QString::number(issue)
                        + QStringLiteral(" are not available in this edition of")
                        + QStringLiteral(" The Kalmora Collection"));
        return;
    }
    LaunchRequest request = documentLaunchRequest(settings.acrobat, settings.pdfFiles, articleType, issue, articleId);
    // The document is the request's last argument. It is taken off so that readerArguments can
    // supply the closing arguments for this program and place; those before it stay in front.
    if (!request.arguments.isEmpty()) {
        const QString document = request.arguments.takeLast();
        request.arguments += readerArguments(request.program, document, place);
    }
    ProgramLauncher& launcher = ProgramLauncher::current();
    if (!request.program.isEmpty() && launcher.startDetached(request.program, request.arguments))
        return;
    // The configured reader is missing (the default names one of another
    // system): the desktop's own PDF handler stands in for it.
    const QString document = documentFileName(settings.pdfFiles, articleType, issue, articleId);
    if (launcher.openWithDesktop(document))
        return;
    showErrorBox(unableToLaunchText(settings.acrobat, document));
}

} // namespace vantry
