/*
 * Does the program's data work straight on SQLite, to give the benchmarks a baseline without the
 * program's own layers. A RawSession holds one connection and at most one open article cursor;
 * opening or moving that cursor copies the row, then fetches its keywords and looks up its authors
 * in memory. Authors must therefore be loaded before the cursor reaches an article that has any.
 * Counts and full runs use statements of their own and leave the cursor where it is. What is read
 * is added to a running total that callers can print, and failures are thrown as
 * std::runtime_error.
 */
#include "RawBaselines.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_set>

namespace vantry::bench {
namespace {

// sqlite3_errmsg describes the connection's latest failure. Callers may finalize the failed
// statement first, because finalizing reports that same error again.
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// The caller owns the statement and must finalize it. On failure the SQL itself opens the error
// text.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(db, sql.c_str());
    return stmt;
}

// Touches every column so that the engine has to deliver it. Text adds its length and an integer
// only its lowest bit, so a row of 7, "Tip" and NULL adds 1 + 3 + 0 = 4.
std::uint64_t readColumns(sqlite3_stmt* stmt)
{
    std::uint64_t bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: bytes += std::uint64_t(sqlite3_column_int64(stmt, c)) & 1; break;
        case SQLITE_TEXT:
            bytes += sqlite3_column_text(stmt, c) ? std::uint64_t(sqlite3_column_bytes(stmt, c)) : 0;
            break;
        default: break;
        }
    }
    return bytes;
}

// Escaping keeps a "?", "#" or "%" in a directory name from being read as URI syntax: /data/a?b
// becomes file:/data/a%3Fb/ARTICLE.DB?mode=ro. Slashes stay as they are, and mode=ro makes the
// attached files read-only too.
std::string fileUri(const QString& dir, const char* file)
{
    return "file:" + QUrl::toPercentEncoding(QDir(dir).absoluteFilePath(QString::fromLatin1(file)), "/").toStdString()
        + "?mode=ro";
}

} // namespace

RawSession::RawSession(const QString& dir)
{
    const std::string article = fileUri(dir, "ARTICLE.DB");
    if (sqlite3_open_v2(article.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        fail(db_, "open ARTICLE.DB");
    // Each schema takes its table's name, hence AUTHOR.AUTHOR below. ARTICLE.DB is the main
    // database, and KEYWORD is found without a prefix.
    for (const char* name : {"AUTHOR", "KEYWORD"}) {
        const std::string uri = fileUri(dir, (std::string(name) + ".DB").c_str());
        sqlite3_stmt* attach = prepare(db_, std::string("ATTACH DATABASE ? AS ") + name);
        sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(attach);
        sqlite3_finalize(attach);
        // ATTACH returns no rows, so success is SQLITE_DONE and not SQLITE_ROW.
        if (rc != SQLITE_DONE)
            fail(db_, "attach");
    }
}

RawSession::~RawSession()
{
    // The cursor goes first, since sqlite3_close refuses to close a connection that still has
    // statements. Finalizing null, when no cursor was opened, does nothing.
    sqlite3_finalize(articles_);
    sqlite3_close(db_);
}

void RawSession::loadAuthors()
{
    authors_.clear();
    sqlite3_stmt* stmt = prepare(db_, "SELECT \"AUTHOR ID\", \"NAME\", \"Bio & E-mail address\" FROM AUTHOR.AUTHOR");
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const auto* bio = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        // A NULL name or biography becomes an empty string, so every row still takes a place.
        // author() finds authors by that place, which makes the row order matter.
        authors_.push_back({name ? std::string(name, sqlite3_column_bytes(stmt, 1)) : std::string(),
                            bio ? std::string(bio, sqlite3_column_bytes(stmt, 2)) : std::string()});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(db_, "read AUTHOR");
}

void RawSession::openAllArticles()
{
    articleCount_ = count("SELECT count(*) FROM ARTICLE");
    openCursor("SELECT * FROM ARTICLE ORDER BY \"Issue #\", \"Page Number\"");
}

// Returns the first column of the first row and leaves articleCount_ alone; openAllArticles and
// countAndFirst store it themselves.
int RawSession::count(const std::string& countSql)
{
    sqlite3_stmt* stmt = prepare(db_, countSql);
    if (sqlite3_step(stmt) != SQLITE_ROW)
        fail(db_, "count");
    const int n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

// The statement must return ARTICLE's columns in table order, because readCurrentArticle finds the
// id and the authors by position. If it has no rows, shown_ and currentId_ keep their earlier
// values.
void RawSession::openCursor(const std::string& sql)
{
    sqlite3_finalize(articles_);
    articles_ = prepare(db_, sql);
    readCurrentArticle();
}

int RawSession::countAndFirst(const std::string& countSql, const std::string& sql)
{
    articleCount_ = count(countSql);
    openCursor(sql);
    return articleCount_;
}

void RawSession::readCurrentArticle()
{
    const int rc = sqlite3_step(articles_);
    if (rc == SQLITE_DONE)
        return; // past the end: stays on the last row
    if (rc != SQLITE_ROW)
        fail(db_, "read ARTICLE");
    const int columns = sqlite3_column_count(articles_);
    // The vector and its strings are reused from row to row, so later rows mostly need no new
    // allocations.
    shown_.columns.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(articles_, c));
        shown_.columns[size_t(c)].assign(text ? text : "", text ? size_t(sqlite3_column_bytes(articles_, c)) : 0);
        sink_ += shown_.columns[size_t(c)].size();
    }
    currentId_ = sqlite3_column_int64(articles_, 0);
    keywordsOf(currentId_);
    // "Author 1" .. "Author 3" are columns 4 to 6; a missing one ends the list.
    shown_.authorIds.clear();
    for (int c = 4; c <= 6; ++c) {
        const std::int64_t id = sqlite3_column_int64(articles_, c);
        // NULL reads as 0 and ends the list as well: author columns of 12, 0 and 7 give only
        // author 12.
        if (id <= 0)
            break;
        shown_.authorIds.push_back(id);
        lookUpAuthor(id);
    }
}

void RawSession::keywordsOf(std::int64_t articleId)
{
    // Sorting by the upper-case form puts "apple" before "Banana", which a plain byte order would
    // not. Only the keyword as stored is kept, but readColumns reads both columns.
    sqlite3_stmt* stmt = prepare(db_, "SELECT \"Keyword\", upper(\"Keyword\") AS KeyUp FROM KEYWORD WHERE \"Article ID\" = "
                                          + std::to_string(articleId) + " ORDER BY KeyUp");
    shown_.keywords.clear();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        shown_.keywords.emplace_back(text ? text : "", text ? size_t(sqlite3_column_bytes(stmt, 0)) : 0);
        sink_ += readColumns(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(db_, "read KEYWORD");
}

const RawSession::Author& RawSession::author(std::int64_t id)
{
    // Ids count from 1, so id 1 is authors_[0]. With no authors loaded, every id is refused.
    if (id < 1 || id > std::int64_t(authors_.size()))
        throw std::runtime_error("author id outside the directory");
    return authors_[size_t(id - 1)];
}

void RawSession::lookUpAuthor(std::int64_t id)
{
    const Author& a = author(id);
    // Using both lengths and the first byte of the biography keeps the lookup from being optimised
    // away.
    sink_ += a.name.size() + a.bio.size() + std::uint64_t(a.bio.empty() ? 0 : a.bio.front());
}

void RawSession::next() { readCurrentArticle(); }

int RawSession::runToLastRow(const std::string& sql)
{
    sqlite3_stmt* stmt = prepare(db_, sql);
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        sink_ += readColumns(stmt);
        ++rows;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(db_, "run statement");
    return rows;
}

RawStatements rawStatements(const std::string& from, const std::string& where)
{
    // The count wraps the same SELECT, so it counts exactly the rows the cursor would return,
    // whatever joins `from` holds. Both sort keys are reversed together, since turning only the
    // issue would leave its pages in forward order.
    const std::string select = "SELECT ARTICLE.* " + from
        + (where.empty() ? std::string() : " WHERE " + where);
    return {select + " ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\"",
            select + " ORDER BY ARTICLE.\"Issue #\" DESC, ARTICLE.\"Page Number\" DESC",
            "SELECT count(*) FROM (" + select + ")"};
}

int RawSession::distinctKeywords()
{
    sqlite3_stmt* stmt = prepare(db_, "SELECT \"Keyword\" FROM KEYWORD");
    std::unordered_set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> kept; // folded, as first met
    std::string folded;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int n = sqlite3_column_bytes(stmt, 0);
        folded.assign(text ? text : "", size_t(n));
        // Folding goes byte by byte. The cast matters because std::tolower is undefined for
        // negative values, which bytes above 127 are where char is signed.
        for (char& c : folded)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // insert reports whether the folded form is new, so "Tip", "tip" and "TIP" keep one entry,
        // spelled as first met.
        if (seen.insert(folded).second)
            kept.emplace_back(folded, std::string(text ? text : "", size_t(n)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail(db_, "read KEYWORD");
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sink_ += kept.size() + (kept.empty() ? 0 : kept.front().second.size());
    return int(kept.size());
}

std::uint64_t rawStartUp(const QString& dir)
{
    RawSession session(dir);
    // Authors come first: opening the articles looks up those of the first row, and that throws
    // while the directory is empty.
    session.loadAuthors();
    session.openAllArticles();
    return session.sink() + std::uint64_t(session.articleCount());
}

std::uint64_t rawLoadText(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open the file to view");
    QByteArray bytes;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString makes the conversion run, so hasError has its answer only after this
    // line.
    QString text = utf8.decode(bytes);
    // Latin-1 gives every byte one character and cannot fail. The bytes 63 61 66 E9 20 are not
    // valid UTF-8, so they become the five characters "café ".
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return std::uint64_t(text.size());
}

} // namespace vantry::bench
