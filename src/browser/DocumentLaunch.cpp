#include "browser/DocumentLaunch.h"
#include "app/PadLeftZeros.h"
#include "app/ProgramValues.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramLauncher.h"

#include <QProcess>

namespace vantry {

QString documentName(const QString& articleType, qint32 issue, qint32 articleId)
{
    if (articleType == QLatin1String("Clinic"))
        return QLatin1Char('C') + PadLeftZeros(issue, 3);
    if (articleType == QLatin1String("Tip"))
        return QLatin1Char('T') + PadLeftZeros(issue, 3);
    return PadLeftZeros(articleId, 4);
}

QString documentFileName(const QString& articleType, qint32 issue, qint32 articleId)
{
    return programValues().pdfFiles + documentName(articleType, issue, articleId) + QStringLiteral(".PDF");
}

QString documentCommandLine(const QString& articleType, qint32 issue, qint32 articleId)
{
    return programValues().acrobat + QLatin1Char(' ') + documentFileName(articleType, issue, articleId);
}

LaunchRequest documentLaunchRequest(const QString& articleType, qint32 issue, qint32 articleId)
{
    LaunchRequest request;
    QStringList words = QProcess::splitCommand(programValues().acrobat);
    if (!words.isEmpty())
        request.program = words.takeFirst();
    request.arguments = words;
    request.arguments.append(documentFileName(articleType, issue, articleId));
    return request;
}

void viewArticleDocument(const QString& articleType, qint32 issue, qint32 articleId)
{
    if (issue > programValues().lastIssue) {
        showInformation(QStringLiteral("Articles in Issue ") + QString::number(issue)
                        + QStringLiteral(" are not available in this edition of")
                        + QStringLiteral(" The Kalmora Collection"));
        return;
    }
    const LaunchRequest request = documentLaunchRequest(articleType, issue, articleId);
    if (request.program.isEmpty()
        || !ProgramLauncher::current().startDetached(request.program, request.arguments))
        showErrorBox(QStringLiteral("Unable to launch Acrobat Reader"));
}

} // namespace vantry
