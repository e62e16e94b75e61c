#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantry {

class TableFileWriter;

// One article document to read, with the articles that open it.
struct TextDocument {
    QString name;     // "0007", "T009"
    QString fileName; // PdfFiles + name + ".PDF"
    QList<qint32> articleIds;
};

// The documents of the collection in `dir` that View opens: every article up to
// LastIssue, tips and clinic answers by their shared document. Raises Error.
QList<TextDocument> articleDocuments(const QString& dir);

struct TextIndexReport {
    bool incremental = false; // an existing TEXT.DB was updated, not rebuilt
    int documents = 0;        // documents the index covers
    int documentsRead = 0;    // of those, read again this time
    int pagesRead = 0;
    int articles = 0;         // rows in TEXT.DB
    qint64 textBytes = 0;     // UTF-8 size of the text read this time
    QStringList missing;      // documents that are not there (their articles get no row)
    QStringList unreadable;   // documents that are not readable PDFs (no row)
    QStringList textless;     // documents without any text (a row with empty text)
};

// Called before each document that is read: position (1-based), count, document.
using TextIndexProgress = std::function<void(int, int, const TextDocument&)>;

// Writes TEXT.DB into `dir`: built as TEXT.DB.part and renamed in, so a failure
// leaves the directory as it was. An existing readable TEXT.DB is updated: only
// documents whose name, size or time changed are read again, rows of articles
// that no longer have a document are dropped. `full` reads everything.
// Lists the distinct terms of the TEXT table `file` is writing, with the stamp
// of the index's present state, replacing an older list. Raises Error.
void writeTextTerms(TableFileWriter& file);

TextIndexReport writeTextIndex(const QString& dir, bool full, const TextIndexProgress& progress = {});

} // namespace vantry
