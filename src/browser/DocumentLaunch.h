#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Stem of an article's PDF: clinic answers and tips share one document per
// issue ("C014", "T009"); every other article has its own ("0007").
QString documentName(const QString& articleType, qint32 issue, qint32 articleId);

// PdfFiles followed by the document name and ".PDF".
QString documentFileName(const QString& articleType, qint32 issue, qint32 articleId);

// The command line as the user reads it: Acrobat, one blank, the document's full name.
QString documentCommandLine(const QString& articleType, qint32 issue, qint32 articleId);

// What is started: the Acrobat setting split as a command line (quotes
// respected), the document's full name as one more argument, whatever it holds.
struct LaunchRequest {
    QString program;
    QStringList arguments;
};
LaunchRequest documentLaunchRequest(const QString& articleType, qint32 issue, qint32 articleId);

// The View command on one article: the not-available message for an issue past
// LastIssue, otherwise the PDF reader started without waiting for it; a failed
// start gives "Unable to launch Acrobat Reader".
void viewArticleDocument(const QString& articleType, qint32 issue, qint32 articleId);

} // namespace vantry
