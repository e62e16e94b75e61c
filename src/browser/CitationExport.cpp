/*
 * Streams citation records to a file one at a time: head, records with separators between them,
 * tail. QSaveFile keeps the text in a temporary file until commit(), so every other way out, an
 * Error thrown by a row included, leaves the file at the path untouched.
 */
#include "browser/CitationExport.h"
#include "data/CitedArticleRow.h"
#include "data/Query.h"

#include <QSaveFile>

namespace vantry {

CitationExportEnd writeCitationFile(const QString& path, const Query& query, const AuthorList& authors,
                                    CitationFormat format, const WorkProgress& progress, const std::vector<int>* rows)
{
    // About a hundred times a second at the usual 40,000 records a second: a live
    // bar and a prompt Cancel, while the dialog's repainting costs little.
    constexpr int ReportEvery = 512;
    QSaveFile file(path);
    const int count = rows ? int(rows->size()) : query.rowCount();
    const auto failed = [&file] {
        const QString why = file.errorString();
        file.cancelWriting();
        return CitationExportEnd{CitationExportEnd::Failed,
                                 why.isEmpty() ? QStringLiteral("the file could not be written") : why, 0};
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const auto put = [&file](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        // A short write counts as a failure, just as -1 does.
        return file.write(bytes) == bytes.size();
    };
    CitedArticleReader reader(query, authors);
    bool written = put(citationListHead(format, count == 0));
    // Runs one step past the last row, to report the full count before the commit. For 1000 rows
    // the reports come at 0, 512 and 1000; an empty list gets one, 0 of 0. A false answer to the
    // last report still stops the export.
    for (int i = 0; written && i <= count; ++i) {
        if (progress && (i % ReportEvery == 0 || i == count) && !progress(i, count)) {
            file.cancelWriting();
            return {CitationExportEnd::Stopped, {}, 0};
        }
        if (i == count)
            break;
        written = (i == 0 || put(citationSeparator(format)))
            && put(citationRecord(reader.at(rows ? (*rows)[size_t(i)] : i), format));
    }
    if (written && put(citationListTail(format, count == 0)) && file.commit())
        return {CitationExportEnd::Written, {}, count};
    return failed();
}

} // namespace vantry
