/*
 * Builds the full-text index of a collection's article PDFs as a Xapian database, one document per
 * article under the article's id. articleDocuments() groups the articles by PDF and
 * articleFields() gathers titles, authors and keywords; writeTextIndex() then copies the texts of
 * unchanged PDFs from the existing index and has the others read. TextIndexWriter collects the
 * articles in a working database beside the target, and finish() compacts it into one file and
 * renames that over the old index. Until that rename the old index stays in place, so a run that
 * fails earlier leaves it as it was.
 */
#include "fulltext/XapianIndex.h" // first: see there
#include "collection/TextIndexBuild.h"
#include "collection/Interrupts.h"
#include "collection/PdfReading.h"
#include "collection/PdfText.h"
#include "core/DocumentName.h"
#include "core/IssueDate.h"
#include "core/Settings.h"
#include "fulltext/MatchPages.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace vantry {
namespace {

// What the index holds of each article besides its text. A collection without
// authors or keywords still gets its text indexed.
QHash<qint32, TextArticleFields> articleFields(const QString& dir)
{
    const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
    QHash<qint64, QString> names;
    // A failure here is swallowed, and the names read before it stay in use. The ARTICLE statement
    // below has no such guard: without articles there is nothing to index, so its error ends the
    // run.
    try {
        Statement authors = connection->prepare(QStringLiteral(R"(SELECT "AUTHOR ID", "NAME" FROM AUTHOR)"));
        while (authors.step(QStringLiteral("AUTHOR")))
            names.insert(authors.integer(0), authors.text(1));
    } catch (const Error&) {
    }
    QHash<qint32, TextArticleFields> fields;
    Statement articles = connection->prepare(QStringLiteral(
        R"(SELECT "Article ID", "Title", "Article Type", "Issue #", "Author 1", "Author 2", "Author 3" FROM ARTICLE)"));
    while (articles.step(QStringLiteral("ARTICLE"))) {
        TextArticleFields& f = fields[qint32(articles.integer(0))];
        f.title = articles.text(1);
        f.type = articles.text(2);
        f.issue = qint32(articles.integer(3));
        // Columns 4 to 6 are the three author ids. An id without a name in AUTHOR, as in an unused
        // slot, adds no author.
        for (int column = 4; column <= 6; ++column)
            if (const auto name = names.constFind(articles.integer(column)); name != names.cend())
                f.authors.append(*name);
    }
    try {
        Statement keywords = connection->prepare(QStringLiteral(R"(SELECT "Article ID", "Keyword" FROM KEYWORD)"));
        // Keywords of an article that is not in ARTICLE are passed over; find() does not create an
        // entry for them as operator[] would.
        while (keywords.step(QStringLiteral("KEYWORD")))
            if (const auto f = fields.find(qint32(keywords.integer(0))); f != fields.end())
                f->keywords.append(keywords.text(1));
    } catch (const Error&) {
    }
    return fields;
}

// The document and stamp of each article an existing TEXT.XDB holds, to keep their texts.
struct KeptIndex {
    struct Entry {
        QString document;
        QString stamp;
        bool paged = false; // knows where its pages start
    };
    // Stays empty when there is no index that can be built on. Callers test this, not `entries`,
    // which may be empty for a good index too.
    std::optional<Xapian::Database> db;
    QHash<qint32, Entry> entries;
};

// How the texts were taken from the PDFs: an index of an older reading (before
// words hyphenated at a line end were joined) is read again in full.
constexpr const char* ReadingKey = "vantry-text-reading";
// Raise this when the text taken from the same PDF changes. Stamps would not show such a change,
// and the old texts would be kept.
constexpr const char* Reading = "2";

// Gives an empty KeptIndex when there is no index, when it was made by another reading or when
// Xapian cannot read it; all three lead to a full build.
KeptIndex readKeptIndex(const QString& dir)
{
    KeptIndex kept;
    const QString file = textIndexFile(dir);
    if (file.isEmpty())
        return kept;
    try {
        kept.db = openTextIndex(file);
        // An index without the key gives an empty string here, so it counts as an older reading.
        if (kept.db->get_metadata(ReadingKey) != Reading)
            return {};
        // The posting list of the empty term runs through all documents, and their ids are the
        // article ids.
        for (auto it = kept.db->postlist_begin({}); it != kept.db->postlist_end({}); ++it) {
            const Xapian::Document document = kept.db->get_document(*it);
            kept.entries.insert(qint32(*it), {fromUtf8(document.get_value(textindex::Document)),
                                              fromUtf8(document.get_value(textindex::Stamp)),
                                              !document.get_value(textindex::PageStarts).empty()});
        }
    } catch (const std::exception&) {
        // A damaged index is rebuilt, not built on.
        kept = {};
    }
    return kept;
}

// The fields' words count nothing towards an article's length, so that a
// search of the text ranks by the text alone (a long keyword list is no
// shorter article); a field search finds its articles in id order.
void indexWords(Xapian::TermGenerator& terms, const QString& text, const char* prefix = "")
{
    // Text without a prefix counts 1 for each word, a prefixed field 0.
    terms.index_text(utf8(foldedAccents(text)), *prefix ? 0 : 1, prefix);
    terms.increase_termpos(); // no phrase across two fields
}

// Where each page starts in PdfText::text().
QString pageStarts(const QStringList& pages)
{
    QList<qsizetype> starts;
    qsizetype at = 0;
    for (const QString& page : pages) {
        starts.append(at);
        // The 2 is the blank line PdfText::text() puts between pages, and the two must stay in
        // step. Pages of 10, 0 and 5 characters start at 0, 12 and 14. Positions count QString
        // characters, not the bytes of the stored UTF-8.
        at += page.size() + 2;
    }
    return pageStartsValue(starts);
}

// The generator is shared by all articles; set_document() points it at the new one, so it has to
// come before the first indexWords(). The plain text is stored as the document's data, from which
// a later run can copy it without opening the PDF.
Xapian::Document articleDocument(Xapian::TermGenerator& terms, const TextArticleFields& fields, const QString& name,
                                 const QString& stamp, const std::string& text, const std::string& starts)
{
    Xapian::Document document;
    terms.set_document(document);
    indexWords(terms, fromUtf8(text));
    indexWords(terms, fields.title, textindex::TitlePrefix);
    for (const QString& author : fields.authors)
        indexWords(terms, author, textindex::AuthorPrefix);
    for (const QString& keyword : fields.keywords)
        indexWords(terms, keyword, textindex::KeywordPrefix);
    document.set_data(text);
    document.add_value(textindex::Type, utf8(fields.type));
    // Numbers are serialised so that comparing the stored strings orders them as numbers; as plain
    // digits, 10 would come before 9.
    document.add_value(textindex::Issue, Xapian::sortable_serialise(fields.issue));
    // The year is read from the last four characters of the issue's date; if those are no number,
    // it becomes 0.
    document.add_value(textindex::Year, Xapian::sortable_serialise(issueMonthYear(fields.issue).right(4).toInt()));
    document.add_value(textindex::Title, utf8(fields.title));
    document.add_value(textindex::Document, utf8(name));
    document.add_value(textindex::Stamp, utf8(stamp));
    document.add_value(textindex::PageStarts, starts);
    return document;
}

QString pdfName(const TextDocument& document) { return QDir::toNativeSeparators(document.fileName); }

} // namespace

// Several articles can share one PDF, which then appears once with all their ids. Each document
// returned has at least one id, and writeTextIndex() relies on that when it takes the first.
QList<TextDocument> articleDocuments(const QString& dir)
{
    if (!settingsFilePresent(dir))
        throw Error(kind::File, QStringLiteral("No vantrycd.ini in %1: nothing tells where the article PDFs are")
                                    .arg(QDir::toNativeSeparators(dir)));
    Query query;
    query.setDatabaseDir(dir);
    query.setQuery(ArticleQuery::wholeList());
    query.open();
    const Settings settings = readSettings(dir);
    QMap<QString, TextDocument> documents; // by name, so the order is the same on every run
    while (!query.eof()) {
        const qint32 id = query.fieldInt(QStringLiteral("Article ID"));
        const qint32 issue = query.fieldInt(QStringLiteral("Issue #"));
        if (issue <= settings.lastIssue && id > 0) { // later issues are not in this edition; a document id is 1 and up
            const QString name = documentName(query.fieldText(QStringLiteral("Article Type")), issue, id);
            TextDocument& document = documents[name];
            document.name = name;
            document.fileName = documentFileName(settings.pdfFiles, query.fieldText(QStringLiteral("Article Type")), issue, id);
            document.articleIds.append(id);
        }
        // Outside the condition, so that a skipped article moves the query on too; inside, the
        // loop would never end.
        query.next();
    }
    return documents.values();
}

// Members are initialised in the order they are declared, and `part` and `building` are made from
// `target`, so `target` must stay ahead of them. For TEXT.XDB they are TEXT.XDB.part, the
// compacted file before its rename, and TEXT.XDB.build.part, the working database.
struct TextIndexWriter::State {
    QString dir;
    QString target;
    QString part;
    // Xapian's own lock on it keeps a second text run out; one that was killed left it unlocked, and it is overwritten.
    QString building;
    RemovedOnInterrupt buildingGoes;
    std::optional<Xapian::WritableDatabase> db;
    Xapian::TermGenerator terms;
    bool finished = false;

    explicit State(const QString& into)
        : dir(into), target(QDir(into).filePath(kTextIndexFileName)), part(target + QStringLiteral(".part")),
          building(target + QStringLiteral(".build.part")), buildingGoes(building)
    {
    }
    // Names the target, the file the user knows, even when the error arose in the working
    // database.
    Error failed(const Xapian::Error& e) const
    {
        return Error(kind::File, QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(target), QString::fromStdString(e.get_description())));
    }
};

TextIndexWriter::TextIndexWriter(const QString& dir) : d_(std::make_unique<State>(dir))
{
    try {
        d_->db.emplace(QFile::encodeName(d_->building).toStdString(), Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_BACKEND_GLASS);
    } catch (const Xapian::DatabaseLockError&) {
        // Caught apart from other errors because the working directory belongs to the run that
        // holds the lock; removing it, as the branch below does, would destroy that run's work.
        throw Error(kind::File, QStringLiteral("Another vantry-collection text is writing the text index of %1")
                                    .arg(QDir::toNativeSeparators(dir)));
    } catch (const Xapian::Error& e) {
        removeFlatDirectory(d_->building);
        throw d_->failed(e);
    }
    d_->terms.set_stemmer(Xapian::Stem(textindex::Stemmer));
    d_->terms.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
    // The words of the text and their frequencies, for Find's "Did you mean".
    d_->terms.set_database(*d_->db);
    d_->terms.set_flags(Xapian::TermGenerator::FLAG_SPELLING);
}

// Clears up after a run that did not reach the end of finish(). The database is closed before its
// directory is removed, and an error in closing is dropped, as a destructor must not throw.
TextIndexWriter::~TextIndexWriter()
{
    if (d_->finished || !d_->db)
        return;
    try {
        d_->db->close();
    } catch (const Xapian::Error&) {
    }
    removeFlatDirectory(d_->building);
}

void TextIndexWriter::add(qint32 id, const TextArticleFields& fields, const QString& document, const QString& stamp,
                          const QByteArray& text, const QByteArray& pageStarts)
{
    try {
        // The article id becomes the Xapian document id, which must be 1 or more. Adding the same
        // id again replaces the earlier document.
        d_->db->replace_document(Xapian::docid(id), articleDocument(d_->terms, fields, document, stamp, text.toStdString(),
                                                                   pageStarts.toStdString()));
    } catch (const Xapian::Error& e) {
        throw d_->failed(e);
    }
}

// Call once, after the last add(). Returns the number of articles in the index, which leaves out
// those whose PDF could not be read, as they were never added.
int TextIndexWriter::finish()
{
    State& s = *d_;
    int articles = 0;
    try {
        s.db->set_metadata(textindex::LayoutKey, textindex::Layout);
        s.db->set_metadata(ReadingKey, Reading);
        s.db->commit();
        // Taken while the database is still open; after close() it could not be asked.
        articles = int(s.db->get_doccount());
        const RemovedOnInterrupt partGoes(s.part);
        QFile::remove(s.part);
        // One file, its tables full: the form of a database that is only read.
        try {
            // Without NO_RENUMBER Xapian may give documents new ids, and they would no longer be
            // the article ids.
            s.db->compact(QFile::encodeName(s.part).toStdString(),
                          Xapian::DBCOMPACT_SINGLE_FILE | Xapian::DBCOMPACT_NO_RENUMBER);
        } catch (...) {
            // The destructor removes the working database but not this file, so a half-written one
            // has to go here.
            QFile::remove(s.part);
            throw;
        }
        s.db->close();
        // From here on the destructor has nothing to do: the working database is closed and is
        // removed on the next line.
        s.finished = true;
        removeFlatDirectory(s.building);
        // On the disc before its name is, so that a crash never leaves a named index short of its pages.
        if (!syncPath(s.part)) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(s.part);
            throw Error(kind::File, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(s.part), reason));
        }
        if (std::rename(QFile::encodeName(s.part).constData(), QFile::encodeName(s.target).constData()) != 0) {
            // Saved first, since removing the file may change errno.
            const int error = errno;
            QFile::remove(s.part);
            throw Error(kind::File, QStringLiteral("Cannot put %1 in place: %2")
                                        .arg(QDir::toNativeSeparators(s.target), QString::fromLocal8Bit(std::strerror(error))));
        }
    } catch (const Xapian::Error& e) {
        throw s.failed(e);
    }
    // Syncs the directory as well, because the rename is an entry in it. The result is not looked
    // at: the new index is already in place.
    syncPath(s.dir);
    return articles;
}

TextIndexReport writeTextIndex(const QString& dir, bool full, const TextIndexProgress& progress)
{
    // Comes first, so that a collection without its settings file throws before anything is
    // written.
    const QList<TextDocument> documents = articleDocuments(dir);
    const QHash<qint32, TextArticleFields> fields = articleFields(dir);
    TextIndexReport report;
    report.documents = int(documents.size());
    KeptIndex kept = full ? KeptIndex() : readKeptIndex(dir);
    // Says that an old index could be built on, not that any text was kept from it: if all PDFs
    // changed, this is still true.
    report.incremental = kept.db.has_value();

    TextIndexWriter writer(dir);
    // The documents kept go in at once; the others are read in parallel, each in a worker of its own.
    QList<const TextDocument*> toRead;
    QStringList files, stamps;
    for (const TextDocument& document : documents) {
        // A path that is no regular file gets an empty stamp and so never counts as current; it
        // goes to the reader, which reports it. The stamp is taken before the reading, so a PDF
        // altered in between is stored with the stamp of its earlier state.
        const QString stamp = QFileInfo(document.fileName).isFile() ? documentStamp(document.fileName) : QString();
        bool current = kept.db && !stamp.isEmpty();
        for (qint32 id : document.articleIds) {
            const auto entry = kept.entries.constFind(id);
            // All articles of the PDF must be in the old index with the same name, stamp and page
            // starts. If a PDF holds articles 12 and 13 and 13 is new, the PDF is read again for
            // both.
            current = current && entry != kept.entries.cend() && entry->document == document.name && entry->stamp == stamp
                      && entry->paged;
        }
        if (current) {
            // The articles of one PDF hold the same text, so that of the first serves for all.
            // Titles, authors and keywords come fresh from the tables, so changes there reach the
            // index without reading the PDF.
            const Xapian::Document old = kept.db->get_document(Xapian::docid(document.articleIds.first()));
            const QByteArray text = QByteArray::fromStdString(old.get_data());
            const QByteArray starts = QByteArray::fromStdString(old.get_value(textindex::PageStarts));
            for (qint32 id : document.articleIds)
                writer.add(id, fields.value(id), document.name, stamp, text, starts);
            continue;
        }
        // The pointer stays valid because `documents` is const and outlives the reading. `toRead`,
        // `files` and `stamps` grow together, so one index fits all three.
        toRead.append(&document);
        files.append(document.fileName);
        stamps.append(stamp);
    }
    readPdfTexts(files, defaultPdfBounds(), [&](int index, const PdfText& text) {
        const TextDocument& document = *toRead[index];
        // Counts the PDFs to be read, not all of them: with 3 changed out of 400 it runs to 3.
        if (progress)
            progress(index + 1, int(toRead.size()), document);
        // Articles of a missing or unreadable PDF are not added, not even by title. Having no
        // entry in the index, they make the next run try the PDF again.
        if (text.status == PdfText::Status::Missing) {
            report.missing.append(pdfName(document));
            return;
        }
        if (text.status == PdfText::Status::Unreadable) {
            report.unreadable.append(QStringLiteral("%1: %2").arg(pdfName(document), text.problem));
            return;
        }
        ++report.documentsRead;
        report.pagesRead += int(text.pages.size());
        // A PDF without letters or digits is reported but still added, so its articles can be
        // found by title, author or keyword.
        if (text.empty())
            report.textless.append(pdfName(document));
        const QByteArray body = text.text().toUtf8();
        report.textBytes += body.size();
        const QByteArray starts = pageStarts(text.pages).toUtf8();
        for (qint32 id : document.articleIds)
            writer.add(id, fields.value(id), document.name, stamps[index], body, starts);
    });
    // Lets go of the old index before finish() renames the new one over it.
    kept = {};
    report.articles = writer.finish();
    report.indexBytes = QFileInfo(QDir(dir).filePath(kTextIndexFileName)).size();
    // The index of the old format goes last: if finish() throws, it is still there.
    if (const QString old = oldTextIndexFile(dir); !old.isEmpty())
        report.removedOld = QFile::remove(old);
    return report;
}

} // namespace vantry
