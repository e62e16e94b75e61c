#pragma once
#include <QString>

class QWidget;

namespace vantry {

// What the Source command opens for an article: the directory the browser shows,
// or empty when the user declined to browse. Asks the two fall-back questions;
// sourceFiles is the SourceFiles setting, programDir the last resort.
QString sourceDirectoryToBrowse(const QString& sourceFiles, const QString& programDir, const QString& articleType,
                                qint32 issue, const QString& directory);

// The Source command: creates the disk file browser and the source viewer, points
// the browser at the article's directory (after the fall-back questions), shows it
// modally and discards both windows when it closes.
void openSourceBrowser(QWidget* parent, const QString& sourceFiles, const QString& programDir,
                       const QString& articleType, qint32 issue, const QString& directory);

} // namespace vantry
