#include "browser/DocumentLaunch.h"
#include "app/ProgramValues.h"
#include "core/DocumentName.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramLauncher.h"

namespace vantry {

void viewArticleDocument(const QString& articleType, qint32 issue, qint32 articleId)
{
    const ProgramValues& values = programValues();
    if (issue > values.lastIssue) {
        showInformation(QStringLiteral("Articles in Issue ") + QString::number(issue)
                        + QStringLiteral(" are not available in this edition of")
                        + QStringLiteral(" The Kalmora Collection"));
        return;
    }
    const LaunchRequest request = documentLaunchRequest(values.acrobat, values.pdfFiles, articleType, issue, articleId);
    if (request.program.isEmpty()
        || !ProgramLauncher::current().startDetached(request.program, request.arguments))
        showErrorBox(QStringLiteral("Unable to launch Acrobat Reader"));
}

} // namespace vantry
