/*
 * Settles which directory the disk file browser opens on, then runs the browser and its viewer as
 * one modal command. The article's own directory is tried first, then the source files root, and
 * last the program's directory, or the current one if that is empty. The user is asked before the
 * article's directory is given up, and declining shows nothing.
 */
#include "diskfiles/SourceDirectory.h"
#include "core/NameInAnyCase.h"
#include "core/SourceDirectoryName.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

namespace vantry {

QString sourceDirectoryToBrowse(const QString& sourceFiles, const QString& programDir, const QString& articleType,
                                qint32 issue, const QString& directory)
{
    // "issue07/grids/" as well as "ISSUE07/GRIDS/".
    QString d = pathInAnyCase(sourceDirectoryFor(articleType, issue, directory, sourceFiles));
    if (d.isEmpty()) {
        if (!confirm(QStringLiteral("Sorry, no source or example files available for this article. "
                                    "Would you like to browse the companion disk files anyway?")))
            return {};
        d = pathInAnyCase(sourceFiles);
    }
    // Checks the root taken just above as well: if that is missing too, the user is asked a second
    // time, and a second yes leads to programDir.
    if (!QFileInfo(d).isDir()) {
        if (!confirm(QStringLiteral("Sorry, the requested directory ") + d + QStringLiteral(" does not exist. ")
                     + QStringLiteral("Would you like to browse disk files anyway?")))
            return {};
        const QString sourceRoot = pathInAnyCase(sourceFiles);
        d = QFileInfo(sourceRoot).isDir() ? sourceRoot : programDir;
        if (d.isEmpty())
            d = QDir::currentPath();
    }
    return d;
}

void openSourceBrowser(QWidget* parent, const QString& sourceFiles, const QString& programDir,
                       const QString& articleType, qint32 issue, const QString& directory)
{
    // Both windows exist for the whole command, also when nothing is shown.
    SourceViewer viewer(parent);
    // Declared after the viewer and so destroyed before it, as the browser keeps a pointer to the
    // viewer.
    DiskFileBrowser browser(&viewer, parent);
    const QString d = sourceDirectoryToBrowse(sourceFiles, programDir, articleType, issue, directory);
    if (d.isEmpty())
        return;
    browser.showDirectory(d);
    browser.exec();
}

} // namespace vantry
