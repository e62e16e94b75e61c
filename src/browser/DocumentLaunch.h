#pragma once
#include "core/ReaderArguments.h"

#include <QString>

namespace vantry {
struct Settings;
}

namespace vantry {

// Told instead of opening a document when no article is shown.
inline const QString NoArticleToViewText = QStringLiteral("There is no article to view: the list of articles is empty.");

// "Unable to launch Acrobat Reader", then the program that was tried and the document.
QString unableToLaunchText(const QString& program, const QString& document);

// The View command on one article: the not-available message for an issue past
// LastIssue, otherwise the PDF reader started without waiting for it. When it
// cannot be started, the desktop's default PDF handler opens the document; only
// when that fails too comes the unable-to-launch message. A `place` with a
// page opens a reader that takes one there (readerArguments).
void viewArticleDocument(const Settings& settings, const QString& articleType, qint32 issue, qint32 articleId,
                         const ReaderPlace& place = {});

} // namespace vantry
