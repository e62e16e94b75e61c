/*
 * Derives the PDF name of an article from its type, issue and id, then the command that opens it.
 * The command appears in two forms, one text for reading and one split request for starting, and
 * both take the path from documentFileName so that they name the same file.
 */
#include "core/DocumentName.h"
#include "core/NameInAnyCase.h"
#include "core/PadLeftZeros.h"

#include <QProcess>

namespace vantry {

QString documentName(const QString& articleType, qint32 issue, qint32 articleId)
{
    // Padding sets a least width only: issue 14 gives "C014", issue 1234 gives "C1234".
    if (articleType == QLatin1String("Clinic"))
        return QLatin1Char('C') + padLeftZeros(issue, 3);
    if (articleType == QLatin1String("Tip"))
        return QLatin1Char('T') + padLeftZeros(issue, 3);
    return padLeftZeros(articleId, 4);
}

QString documentFileName(const QString& pdfFiles, const QString& articleType, qint32 issue, qint32 articleId)
{
    // "0007.pdf" on a disc whose names all read in small letters.
    return pathInAnyCase(pdfFiles + documentName(articleType, issue, articleId) + QStringLiteral(".PDF"));
}

QString documentCommandLine(const QString& acrobat, const QString& pdfFiles, const QString& articleType, qint32 issue,
                            qint32 articleId)
{
    return acrobat + QLatin1Char(' ') + documentFileName(pdfFiles, articleType, issue, articleId);
}

LaunchRequest documentLaunchRequest(const QString& acrobat, const QString& pdfFiles, const QString& articleType,
                                    qint32 issue, qint32 articleId)
{
    LaunchRequest request;
    // Only the setting is split; the document path is appended afterwards as a single argument, so
    // blanks in it do not break it apart. An empty setting leaves program empty.
    QStringList words = QProcess::splitCommand(acrobat);
    if (!words.isEmpty())
        request.program = words.takeFirst();
    request.arguments = words;
    request.arguments.append(documentFileName(pdfFiles, articleType, issue, articleId));
    return request;
}

} // namespace vantry
