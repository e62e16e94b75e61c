#include "diskfiles/SourceDirectory.h"
#include "app/ProgramValues.h"
#include "core/NameInAnyCase.h"
#include "core/SourceDirectoryName.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "platform/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

namespace vantry {

QString sourceDirectoryToBrowse(const QString& articleType, qint32 issue, const QString& directory)
{
    const ProgramValues& values = programValues();
    // "issue07/grids/" as well as "ISSUE07/GRIDS/".
    QString d = pathInAnyCase(sourceDirectoryFor(articleType, issue, directory, values.sourceFiles));
    if (d.isEmpty()) {
        if (!confirm(QStringLiteral("Sorry, no source or example files available for this article. "
                                    "Would you like to browse the companion disk files anyway?")))
            return {};
        d = pathInAnyCase(values.sourceFiles);
    }
    if (!QFileInfo(d).isDir()) {
        if (!confirm(QStringLiteral("Sorry, the requested directory ") + d + QStringLiteral(" does not exist. ")
                     + QStringLiteral("Would you like to browse disk files anyway?")))
            return {};
        const QString sourceFiles = pathInAnyCase(values.sourceFiles);
        d = QFileInfo(sourceFiles).isDir() ? sourceFiles : values.programDir;
        if (d.isEmpty())
            d = QDir::currentPath();
    }
    return d;
}

void openSourceBrowser(QWidget* parent, const QString& articleType, qint32 issue, const QString& directory)
{
    // Both windows exist for the whole command, also when nothing is shown.
    SourceViewer viewerForm(parent);
    DiskFileBrowser selFileForm(&viewerForm, parent);
    const QString d = sourceDirectoryToBrowse(articleType, issue, directory);
    if (d.isEmpty())
        return;
    selFileForm.showDirectory(d);
    selFileForm.exec();
}

} // namespace vantry
