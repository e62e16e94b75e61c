#include "collection/TextIndexBuild.h"
#include "collection/PdfText.h"
#include "core/DocumentName.h"
#include "core/Settings.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "data/TableFileWriter.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextTerms.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <memory>

namespace vantry {
namespace {

struct IndexedRow {
    QString document;
    QString stamp;
};

// The rows of an existing TEXT.DB; false when there is none or it cannot be read.
bool readIndexedRows(const QString& dir, QHash<qint32, IndexedRow>& rows)
{
    if (textIndexFile(dir).isEmpty())
        return false;
    try {
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        Statement stmt = connection->prepare(QStringLiteral("SELECT rowid, \"Document\", \"Stamp\" FROM TEXT"));
        while (stmt.step(kTextIndexFileName))
            rows.insert(qint32(stmt.integer(0)), {stmt.text(1), stmt.text(2)});
        return true;
    } catch (const std::exception&) {
        rows.clear();
        return false;
    }
}

QString pdfName(const TextDocument& document) { return QDir::toNativeSeparators(document.fileName); }

} // namespace

QList<TextDocument> articleDocuments(const QString& dir)
{
    if (!settingsFilePresent(dir))
        throw Error(kind::File, QStringLiteral("No vantrycd.ini in %1: nothing tells where the article PDFs are")
                                    .arg(QDir::toNativeSeparators(dir)));
    Query query;
    query.setDatabaseDir(dir);
    query.setSql(allArticlesStatement());
    query.open();
    const Settings settings = readSettings(dir);
    QMap<QString, TextDocument> documents; // by name, so the order is the same on every run
    while (!query.eof()) {
        const qint32 id = query.fieldInt(QStringLiteral("Article ID"));
        const qint32 issue = query.fieldInt(QStringLiteral("Issue #"));
        if (issue <= settings.lastIssue) { // later issues are not in this edition
            const QString name = documentName(query.fieldText(QStringLiteral("Article Type")), issue, id);
            TextDocument& document = documents[name];
            document.name = name;
            document.fileName = documentFileName(settings.pdfFiles, query.fieldText(QStringLiteral("Article Type")), issue, id);
            document.articleIds.append(id);
        }
        query.next();
    }
    return documents.values();
}

void writeTextTerms(TableFileWriter& file)
{
    file.exec("DROP TABLE IF EXISTS TEXT_TERMS");
    file.exec("DROP TABLE IF EXISTS TEXT_TERMS_STAMP");
    file.exec(kTextTermsSchema);
    file.exec(kTextTermsStampSchema);
    // The engine's own list of its terms, read once here and not kept in the file.
    file.exec("CREATE VIRTUAL TABLE temp.TEXT_VOCABULARY USING fts5vocab(main, 'TEXT', 'row')");
    file.exec("INSERT INTO TEXT_TERMS SELECT term, doc FROM temp.TEXT_VOCABULARY");
    file.exec("DROP TABLE temp.TEXT_VOCABULARY");
    file.exec("INSERT INTO TEXT_TERMS_STAMP SELECT block FROM TEXT_data WHERE id = "
              + QByteArray::number(kTextStructureRecord));
}

TextIndexReport writeTextIndex(const QString& dir, bool full, const TextIndexProgress& progress)
{
    const QList<TextDocument> documents = articleDocuments(dir);
    TextIndexReport report;
    report.documents = int(documents.size());

    QHash<qint32, IndexedRow> indexed;
    const QString existing = textIndexFile(dir);
    report.incremental = !full && readIndexedRows(dir, indexed);

    std::unique_ptr<TableFileWriter> building;
    if (report.incremental) {
        building = std::make_unique<TableFileWriter>(dir, kTextTable, existing);
        // A damaged index is rebuilt, not built on: the engine checks the copy.
        if (!building->tryExec("INSERT INTO TEXT(TEXT, rank) VALUES('integrity-check', 0)")) {
            building.reset();
            report.incremental = false;
            indexed.clear();
        }
    }
    if (!building) {
        building = std::make_unique<TableFileWriter>(dir, kTextTable);
        building->exec(kTextTableSchema);
    }
    TableFileWriter& file = *building;
    Statement remove = file.prepare("DELETE FROM TEXT WHERE rowid = ?");
    Statement insert = file.prepare("INSERT INTO TEXT(rowid, \"Article ID\", \"Document\", \"Stamp\", \"Body\") VALUES (?,?,?,?,?)");
    auto dropRow = [&](qint32 id) {
        remove.bind(1, qint64(id));
        file.insert(remove);
    };

    QHash<qint32, bool> wanted;
    int position = 0;
    for (const TextDocument& document : documents) {
        ++position;
        const QString stamp = QFileInfo(document.fileName).isFile() ? documentStamp(document.fileName) : QString();
        bool current = report.incremental && !stamp.isEmpty();
        for (qint32 id : document.articleIds) {
            wanted.insert(id, true);
            const auto row = indexed.constFind(id);
            current = current && row != indexed.cend() && row->document == document.name && row->stamp == stamp;
        }
        if (current)
            continue;
        if (progress)
            progress(position, int(documents.size()), document);
        for (qint32 id : document.articleIds)
            if (indexed.contains(id))
                dropRow(id);
        const PdfText text = extractPdfText(document.fileName);
        if (text.status == PdfText::Status::Missing) {
            report.missing.append(pdfName(document));
            continue;
        }
        if (text.status == PdfText::Status::Unreadable) {
            report.unreadable.append(QStringLiteral("%1: %2").arg(pdfName(document), text.problem));
            continue;
        }
        ++report.documentsRead;
        report.pagesRead += int(text.pages.size());
        if (text.empty())
            report.textless.append(pdfName(document));
        const QByteArray body = text.text().toUtf8();
        report.textBytes += body.size();
        for (qint32 id : document.articleIds) {
            insert.bind(1, qint64(id));
            insert.bind(2, qint64(id));
            insert.bind(3, document.name);
            insert.bind(4, stamp);
            insert.bindUtf8(5, body);
            file.insert(insert);
        }
    }
    for (auto it = indexed.cbegin(); it != indexed.cend(); ++it)
        if (!wanted.contains(it.key()))
            dropRow(it.key());
    remove.finalize();
    insert.finalize();
    // One merged b-tree: smaller, and searches need not visit many segments.
    file.exec("INSERT INTO TEXT(TEXT) VALUES('optimize')");
    {
        Statement count = file.prepare("SELECT count(*) FROM TEXT");
        if (count.step(kTextIndexFileName))
            report.articles = int(count.integer(0));
    }
    writeTextTerms(file);
    file.commit();
    return report;
}

} // namespace vantry
