// Copy citation and the exports, for the current article, the result list's
// chosen rows or the whole list.
#include "browser/Citations.h"
#include "browser/ArticleListHost.h"
#include "browser/CitationExport.h"
#include "core/Citation.h"
#include "core/DocumentName.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"
#include "widgets/Dialogs.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"
#include "widgets/ProgressDialogs.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <memory>
#include <optional>

namespace vantry {
namespace {

// A format with its line in the save dialog. The filter text also serves as the key by which
// exportFormatOf finds the format again.
struct ExportFormat {
    CitationFormat format;
    const char* filter;
};
// The order matters: the first entry is the default, and exportFormatOf lets a file name's suffix
// overrule that entry alone.
const ExportFormat ExportFormats[] = {{CitationFormat::Ris, "RIS (*.ris)"},
                                      {CitationFormat::Bibtex, "BibTeX (*.bib)"},
                                      {CitationFormat::CslJson, "CSL JSON (*.json)"},
                                      {CitationFormat::Csv, "CSV (*.csv)"},
                                      {CitationFormat::Text, "Text, Chicago author-date (*.txt)"}};

// The chosen filter decides; left at the first, a name ending in another format's
// own suffix ("refs.bib") takes that format.
CitationFormat exportFormatOf(const QString& path, const QString& filter)
{
    // A filter text that matches no entry counts as the first.
    CitationFormat chosen = ExportFormats[0].format;
    for (const ExportFormat& f : ExportFormats)
        if (filter == QLatin1String(f.filter))
            chosen = f.format;
    // A filter other than the first wins over the name: "refs.bib" saved under the CSV filter is
    // written as CSV.
    if (chosen != ExportFormats[0].format)
        return chosen;
    // Lower case, so that "Refs.BIB" is known as well. A name with no suffix, or with one of no
    // format here, stays with the first.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const ExportFormat& f : ExportFormats)
        if (suffix == citationFileSuffix(f.format))
            return f.format;
    return chosen;
}

// The number with its noun: "1 citation", but "0 citations" and "2 citations".
QString countOf(qint64 count, const char* one, const char* many)
{
    return count == 1 ? QStringLiteral("1 ") + QLatin1String(one) : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

} // namespace

// Adds the four items to the menu and ties each to its action. The window becomes the parent and
// so deletes this object; the host is only referred to and must outlive it.
Citations::Citations(ArticleListHost& host, QWidget* window, QMenu* menu, const AuthorList& authors,
                     const Settings& settings)
    : QObject(window), host_(host), window_(window), authors_(authors), settings_(settings)
{
    // Below the menu's other items, which keep their places.
    menu->addSeparator();
    copyAction_ = menu->addAction(QStringLiteral("&Copy citation"));
    copyAction_->setObjectName(QStringLiteral("CopyCitation"));
    copyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copyAction_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(copyAction_); // the shortcut serves without the menu open
    connectGuarded(copyAction_, &QAction::triggered, this, [this] { copyCurrent(); });
    exportCurrentAction_ = menu->addAction(QStringLiteral("Export c&urrent article…"));
    exportCurrentAction_->setObjectName(QStringLiteral("ExportCurrentCitation"));
    connectGuarded(exportCurrentAction_, &QAction::triggered, this, [this] {
        // Asked at each click, since the list may have moved since the menu was built.
        const int row = host_.currentRow();
        if (row < 0)
            showInformation(QStringLiteral("There is no article to export."));
        else
            exportRows(std::vector<int>{row});
    });
    exportChosenAction_ = menu->addAction(QStringLiteral("Export c&hosen articles…"));
    exportChosenAction_->setObjectName(QStringLiteral("ExportChosenCitations"));
    exportChosenAction_->setToolTip(QStringLiteral("The rows chosen in the result list"));
    connectGuarded(exportChosenAction_, &QAction::triggered, this, [this] {
        // Without a source of chosen rows an empty vector is passed, which exportRows answers with
        // a message. It must not be left out, as that would mean the whole list.
        exportRows(chosenRows_ ? chosenRows_() : std::vector<int>{});
    });
    exportAction_ = menu->addAction(QStringLiteral("&Export whole list…"));
    exportAction_->setObjectName(QStringLiteral("ExportCitations"));
    connectGuarded(exportAction_, &QAction::triggered, this, [this] { exportRows(); });
    // Chosen rows are there to export only while the list shows some.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { exportChosenAction_->setEnabled(chosenShown_ && chosenShown_() && !chosenRows_().empty()); });
}

// Packs the rows as plain text and as citation formats, and on request with the PDF files of their
// articles. The object is made with new and belongs to the caller; copyRows passes it on to the
// clipboard.
QMimeData* Citations::mimeData(const std::vector<int>& rows, bool withDocuments)
{
    QList<CitedArticle> articles;
    CitedArticleReader reader(host_.currentList(), authors_);
    QList<QUrl> documents;
    for (int row : rows) {
        articles.append(reader.at(row));
        // Refers into the list, so it holds only until the next append.
        const CitedArticle& a = articles.last();
        // Articles of issues after lastIssue are still cited, but no document is looked for.
        if (withDocuments && a.issue <= settings_.lastIssue) {
            const QFileInfo pdf(documentFileName(settings_.pdfFiles, a.type, qint32(a.issue), qint32(a.articleId)));
            const QUrl url = QUrl::fromLocalFile(pdf.absoluteFilePath());
            // Only files that exist are offered, and each of them once.
            if (pdf.isFile() && !documents.contains(url)) // tips of one issue share a document
                documents.append(url);
        }
    }
    auto* data = new QMimeData;
    QStringList lines;
    for (const CitedArticle& a : std::as_const(articles))
        lines << referenceLine(a);
    // One reference to a line, for programs that take nothing but text.
    data->setText(lines.join(QLatin1Char('\n')));
    // Reference managers take the formats under the types they register.
    const QByteArray ris = citationList(articles, CitationFormat::Ris).toUtf8();
    const QByteArray bibtex = citationList(articles, CitationFormat::Bibtex).toUtf8();
    data->setData(QStringLiteral("application/x-research-info-systems"), ris);
    data->setData(QStringLiteral("text/x-bibtex"), bibtex);
    data->setData(QStringLiteral("application/x-bibtex"), bibtex);
    data->setData(QStringLiteral("application/vnd.citationstyles.csl+json"),
                  citationList(articles, CitationFormat::CslJson).toUtf8());
    // Without documents the URL type is left out altogether, so no target is offered an empty list
    // of files.
    if (!documents.isEmpty())
        data->setUrls(documents);
    return data;
}

// True only when the clipboard was filled; on both refusals the user has already been told why.
bool Citations::copyRows(const std::vector<int>& rows)
{
    if (rows.empty()) {
        showInformation(QStringLiteral("There is no article to cite."));
        return false;
    }
    // Exactly CopyLimit rows still pass. All formats of a copy are built in memory at once,
    // whereas an export goes record by record.
    if (rows.size() > CopyLimit) {
        showInformation(QStringLiteral("Copy citation takes up to %1 articles at a time; %2 are chosen. "
                                       "Export writes any number of them into a file.")
                            .arg(CopyLimit)
                            .arg(rows.size()));
        return false;
    }
    // The clipboard takes ownership of the data. No documents go with a copy, only text and
    // citations.
    QGuiApplication::clipboard()->setMimeData(mimeData(rows, false));
    return true;
}

void Citations::copyCurrent()
{
    const int row = host_.currentRow();
    // A row of -1 becomes an empty vector, so that copyRows gives its message about no article;
    // the signal follows only a copy that was made.
    if (copyRows(row < 0 ? std::vector<int>{} : std::vector<int>{row}))
        emit currentCopied();
}

// The four items made here share one topic; 0 means that the item is not one of them.
int Citations::helpTopic(const QAction* item) const
{
    const bool owned = item == copyAction_ || item == exportCurrentAction_ || item == exportChosenAction_ || item == exportAction_;
    return owned ? 370 : 0;
}

// No value means the whole current list, while an empty vector means nothing chosen and ends in
// the message below. The work runs in order: ask for a name, settle the format, write, close the
// progress, then tell the result.
void Citations::exportRows(std::optional<std::vector<int>> rows)
{
    const qint64 count = rows ? qint64(rows->size()) : host_.currentList().rowCount();
    if (count == 0) {
        showInformation(QStringLiteral("There is no article to export."));
        return;
    }
    QStringList filters;
    for (const ExportFormat& f : ExportFormats)
        filters << QLatin1String(f.filter);
    // Goes in as all filters joined by ";;", the form Qt's file dialogs use, and is read
    // afterwards as the chosen one. Left unchanged it matches no single filter, so the first
    // format or the name's suffix decides.
    QString filter = filters.join(QStringLiteral(";;"));
    const QString path = Dialogs::current().chooseSaveFile(window_, QStringLiteral("Export"),
                                                           QDir::home().filePath(QStringLiteral("kalmora.ris")), filter);
    if (path.isEmpty())
        return;
    const CitationFormat format = exportFormatOf(path, filter);
    // For 1000 rows the second report reads "Exporting citations: 512 of 1000 written".
    const auto written = [count](qint64 done) {
        return QStringLiteral("Exporting citations: %1 of %2 written").arg(done).arg(count);
    };
    // Begun once the file is open, and closed before any message: a box that says
    // the export failed is never covered by the export's own progress.
    std::unique_ptr<Progress> progress;
    // Declared outside the block, because the result is needed after the cursor has been restored.
    CitationExportEnd end;
    {
        // The block limits the hourglass to the writing: the guard puts the old cursor back before
        // any message box, and also when a row that cannot be read throws.
        const CursorSetting before = programCursor();
        setProgramCursor(CursorSetting::HourGlass);
        // Unless the splash closed meanwhile and set its own.
        const auto restoreCursor = qScopeGuard([before] {
            if (programCursor() == CursorSetting::HourGlass)
                setProgramCursor(before);
        });
        end = writeCitationFile(
            path, host_.currentList(), authors_, format,
            [&](qint64 done, qint64 total) {
                // The first report, of 0 records, comes once the file is open and makes the
                // dialog; a file that cannot be opened shows none.
                if (!progress)
                    progress = ProgressDialogs::current().begin(
                        window_, {QStringLiteral("ProgressCitationExport"), QStringLiteral("Exporting citations"),
                               QStringLiteral("Export"), // the main window's title is cut short on it
                               written(0)});
                progress->setText(written(done));
                // An answer of false reaches writeCitationFile, which drops the new text and
                // returns Stopped.
                return progress->report(done, total);
            },
            rows ? &*rows : nullptr);
    }
    progress.reset();
    // Stopped gets no message, as the user ended the export and any earlier file is unchanged.
    if (end.outcome == CitationExportEnd::Failed)
        showErrorBox(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), end.failure));
    else if (end.outcome == CitationExportEnd::Written)
        showInformation(QStringLiteral("%1 written to %2.")
                            .arg(countOf(end.records, "citation", "citations"), QDir::toNativeSeparators(path)));
}

} // namespace vantry
