// The main window's citations: Copy citation and Export….
#include "browser/MainWindow.h"
#include "core/Citation.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramCursor.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QScopeGuard>

namespace vantry {
namespace {

const QString RisFilter = QStringLiteral("RIS (*.ris)");
const QString BibtexFilter = QStringLiteral("BibTeX (*.bib)");

// Every row's record, a blank line between them; why it failed, or nothing.
// Record by record, so a list of a million articles is never held whole; all or
// nothing all the same: a failed write leaves any earlier file as it was.
QString writeCitations(const QString& path, const Query& query, const AuthorList& authors, CitationFormat format)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    const int rows = query.rowCount();
    for (int row = 0; written && row < rows; ++row) {
        const QByteArray record = citationRecord(citedArticleAt(query, row, authors), format).toUtf8();
        written = (row == 0 || file.write("\n", 1) == 1) && file.write(record) == record.size();
    }
    if (written && file.commit())
        return {};
    const QString why = file.errorString();
    file.cancelWriting();
    return why.isEmpty() ? QStringLiteral("the file could not be written") : why;
}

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
    QString failure;
    {
        const CursorSetting before = programCursor();
        setProgramCursor(CursorSetting::HourGlass);
        const auto restoreCursor = qScopeGuard([before] { setProgramCursor(before); });
        failure = writeCitations(path, *articleQuery_, authorList_, bibtex ? CitationFormat::Bibtex : CitationFormat::Ris);
    }
    if (!failure.isEmpty())
        showErrorBox(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), failure));
}

} // namespace vantry
