#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantry {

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
    bool incremental = false; // the texts of an existing TEXT.XDB were kept where their PDFs had not changed
    bool removedOld = false;  // an old TEXT.DB was removed
    int documents = 0;        // documents the index covers
    int documentsRead = 0;    // of those, read again this time
    int pagesRead = 0;
    int articles = 0;         // documents in TEXT.XDB
    qint64 textBytes = 0;     // UTF-8 size of the text read this time
    qint64 indexBytes = 0;    // TEXT.XDB's size
    QStringList missing;      // documents that are not there (their articles are left out)
    QStringList unreadable;   // documents that are not readable PDFs (left out)
    QStringList textless;     // documents without any text (their articles are in, by title, authors and keywords)
};

// Called before each document that is read: position (1-based), count, document.
using TextIndexProgress = std::function<void(int, int, const TextDocument&)>;

// Writes TEXT.XDB into `dir`: built in TEXT.XDB.build.part, compacted into
// TEXT.XDB.part and renamed in, so a failure leaves `dir` as it was. The text
// of a readable TEXT.XDB is kept for documents whose name, size and time did
// not change; `full` reads every document. An old TEXT.DB is removed once the
// new index is in. Raises Error.
TextIndexReport writeTextIndex(const QString& dir, bool full, const TextIndexProgress& progress = {});

} // namespace vantry
