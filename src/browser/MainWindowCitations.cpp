// The main window's citations: Copy citation and Export….
#include "browser/MainWindow.h"
#include "browser/CitationExport.h"
#include "core/Citation.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramCursor.h"
#include "platform/ProgressDialogs.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>

namespace vantry {
namespace {

const QString RisFilter = QStringLiteral("RIS (*.ris)");
const QString BibtexFilter = QStringLiteral("BibTeX (*.bib)");

} // namespace

void MainWindow::setUpCitations()
{
    // Below the menu's other items, which keep their places.
    popupMenu_->addSeparator();
    copyCitationAction_ = popupMenu_->addAction(QStringLiteral("&Copy citation"));
    copyCitationAction_->setObjectName(QStringLiteral("CopyCitation"));
    connectGuarded(copyCitationAction_, &QAction::triggered, this, [this] { copyCitation(); });
    exportAction_ = popupMenu_->addAction(QStringLiteral("&Export…"));
    exportAction_->setObjectName(QStringLiteral("ExportCitations"));
    connectGuarded(exportAction_, &QAction::triggered, this, [this] { exportCitations(); });
}

void MainWindow::copyCitation()
{
    const int row = articleQuery_->currentIndex();
    if (row < 0) {
        showInformation(QStringLiteral("There is no article to cite."));
        return;
    }
    const CitedArticle article = citedArticleAt(*articleQuery_, row, authorList_);
    // Text for whatever is pasted into; RIS for reference managers that read it.
    auto* data = new QMimeData;
    data->setText(referenceLine(article));
    data->setData(QStringLiteral("application/x-research-info-systems"), risRecord(article).toUtf8());
    QGuiApplication::clipboard()->setMimeData(data);
}

void MainWindow::exportCitations()
{
    const int rows = articleQuery_->rowCount();
    if (rows == 0) {
        showInformation(QStringLiteral("There is no article to export."));
        return;
    }
    QString filter = RisFilter + QStringLiteral(";;") + BibtexFilter;
    const QString path = Dialogs::current().chooseSaveFile(this, QStringLiteral("Export"),
                                                           QDir::home().filePath(QStringLiteral("kalmora.ris")), filter);
    if (path.isEmpty())
        return;
    const bool bibtex = filter == BibtexFilter || path.endsWith(QLatin1String(".bib"), Qt::CaseInsensitive);
    // Window-modal, so no window of the program takes input meanwhile (nor a
    // close): only Cancel can be pressed. Shown only when the export takes a while.
    const auto written = [rows](qint64 done) {
        return QStringLiteral("Exporting citations: %1 of %2 written").arg(done).arg(rows);
    };
    std::unique_ptr<Progress> progress = ProgressDialogs::current().begin(
        this, {QStringLiteral("ProgressCitationExport"), QStringLiteral("Exporting citations"),
               QStringLiteral("Export"), // the main window's title is cut short on it
               written(0)});
    CitationExportEnd end;
    {
        const CursorSetting before = programCursor();
        setProgramCursor(CursorSetting::HourGlass);
        // Unless the splash closed meanwhile and set its own.
        const auto restoreCursor = qScopeGuard([before] {
            if (programCursor() == CursorSetting::HourGlass)
                setProgramCursor(before);
        });
        end = writeCitationFile(path, *articleQuery_, authorList_, bibtex ? CitationFormat::Bibtex : CitationFormat::Ris,
                                [&](qint64 done, qint64 total) {
                                    progress->setText(written(done));
                                    return progress->report(done, total);
                                });
    }
    progress.reset(); // closed before any box
    if (end.outcome == CitationExportEnd::Failed)
        showErrorBox(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), end.failure));
}

} // namespace vantry
