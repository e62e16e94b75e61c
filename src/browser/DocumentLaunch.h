#pragma once
#include <QString>

namespace vantry {

// The View command on one article: the not-available message for an issue past
// LastIssue, otherwise the PDF reader started without waiting for it; a failed
// start gives "Unable to launch Acrobat Reader".
void viewArticleDocument(const QString& articleType, qint32 issue, qint32 articleId);

} // namespace vantry
