#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Stem of an article's PDF: clinic answers and tips share one document per
// issue ("C014", "T009"); every other article has its own ("0007").
QString documentName(const QString& articleType, qint32 issue, qint32 articleId);

// pdfFiles (the PdfFiles setting, a plain prefix) followed by the document name and ".PDF".
QString documentFileName(const QString& pdfFiles, const QString& articleType, qint32 issue, qint32 articleId);

// The command line as the user reads it: acrobat, one blank, the document's full name.
QString documentCommandLine(const QString& acrobat, const QString& pdfFiles, const QString& articleType, qint32 issue,
                            qint32 articleId);

// What is started: the Acrobat setting split as a command line (quotes
// respected), the document's full name as one more argument, whatever it holds.
struct LaunchRequest {
    QString program;
    QStringList arguments;
};
LaunchRequest documentLaunchRequest(const QString& acrobat, const QString& pdfFiles, const QString& articleType,
                                    qint32 issue, qint32 articleId);

} // namespace vantry
