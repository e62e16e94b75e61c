#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <QByteArray>

#include <functional>
#include <memory>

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

// What the index holds of an article besides its text.
struct TextArticleFields {
    QString title;
    QString type;
    qint32 issue = 0;
    QStringList authors;
    QStringList keywords;
};

// A new TEXT.XDB for `dir`, an article at a time: built in TEXT.XDB.build.part
// and put in place by finish(), compacted into TEXT.XDB.part and renamed in, so
// nothing in `dir` changes before and a failure leaves it as it was. Raises Error.
class TextIndexWriter {
public:
    explicit TextIndexWriter(const QString& dir);
    ~TextIndexWriter(); // unfinished: the build directory removed
    TextIndexWriter(const TextIndexWriter&) = delete;
    TextIndexWriter& operator=(const TextIndexWriter&) = delete;

    // `text` in UTF-8, as read from the article's document `document` of `stamp`;
    // `pageStarts` where its pages start (see pageStartsValue), empty when not known.
    void add(qint32 id, const TextArticleFields& fields, const QString& document, const QString& stamp, const QByteArray& text,
             const QByteArray& pageStarts = {});
    // The articles written.
    int finish();

private:
    struct State; // Xapian's, kept out of the headers Qt code reads
    std::unique_ptr<State> d_;
};

// Called before each document that is read: position (1-based), count, document.
using TextIndexProgress = std::function<void(int, int, const TextDocument&)>;

// Writes TEXT.XDB into `dir` from the article PDFs (see TextIndexWriter). The text
// of a readable TEXT.XDB is kept for documents whose name, size and time did
// not change; `full` reads every document. An old TEXT.DB is removed once the
// new index is in. Raises Error.
TextIndexReport writeTextIndex(const QString& dir, bool full, const TextIndexProgress& progress = {});

} // namespace vantry
