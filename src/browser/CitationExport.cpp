#include "browser/CitationExport.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"

#include <QSaveFile>

namespace vantry {

CitationExportEnd writeCitationFile(const QString& path, const Query& query, const AuthorList& authors,
                                  CitationFormat format, const WorkProgress& progress)
{
    // About a hundred times a second at the usual 40,000 records a second: a live
    // bar and a prompt Cancel, while the dialog's repainting costs little.
    constexpr int ReportEvery = 512;
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    const int rows = query.rowCount();
    for (int row = 0; written && row <= rows; ++row) {
        if (progress && (row % ReportEvery == 0 || row == rows) && !progress(row, rows)) {
            file.cancelWriting();
            return {CitationExportEnd::Stopped, {}};
        }
        if (row == rows)
            break;
        const QByteArray record = citationRecord(citedArticleAt(query, row, authors), format).toUtf8();
        written = (row == 0 || file.write("\n", 1) == 1) && file.write(record) == record.size();
    }
    if (written && file.commit())
        return {};
    const QString why = file.errorString();
    file.cancelWriting();
    return {CitationExportEnd::Failed, why.isEmpty() ? QStringLiteral("the file could not be written") : why};
}

} // namespace vantry
