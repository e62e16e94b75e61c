#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vantry::bench {

// The same data work as the program's, done directly with the SQLite C API:
// one read-only connection on ARTICLE.DB with AUTHOR.DB and KEYWORD.DB attached.
class RawSession {
public:
    explicit RawSession(const QString& dir);
    ~RawSession();
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    sqlite3* db() const { return db_; }

    // What one article shows: its columns, keywords in order and authors' ids.
    struct Shown {
        std::vector<std::string> columns; // as stored, in table order
        std::vector<std::string> keywords;
        std::vector<std::int64_t> authorIds;
    };
    struct Author {
        std::string name;
        std::string bio;
    };

    // Every AUTHOR row with its biography, kept in memory.
    void loadAuthors();
    // S1 opened and standing on its first row, with the row count; S2 for that article.
    void openAllArticles();
    // A statement opened and standing on its first row with its details (no count).
    void openCursor(const std::string& sql);
    // What a query click needs: the engine's count of `countSql`, then `sql` on its first row.
    int countAndFirst(const std::string& countSql, const std::string& sql);
    // One navigator move: the cursor's next row, S2 for it and its authors' names and biographies.
    void next();
    // A statement run to its last row, every column read; the row count.
    int runToLastRow(const std::string& sql);
    int count(const std::string& countSql);
    // The KEYWORD column read and de-duplicated without regard to case, sorted; the count.
    int distinctKeywords();

    int articleCount() const { return articleCount_; }
    std::int64_t currentArticleId() const { return currentId_; }
    const Shown& shown() const { return shown_; }
    const Author& author(std::int64_t id);
    const std::vector<Author>& authors() const { return authors_; }
    // Bytes read, so that no work can be optimised away.
    std::uint64_t sink() const { return sink_; }

private:
    void readCurrentArticle();
    void keywordsOf(std::int64_t articleId);
    void lookUpAuthor(std::int64_t id);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* articles_ = nullptr;
    std::vector<Author> authors_;
    Shown shown_;
    int articleCount_ = 0;
    std::int64_t currentId_ = 0;
    std::uint64_t sink_ = 0;
};

// The raw statements the program's own ones stand for: the whole list, its
// reversal (Last and Prior after it), and the same for a condition.
struct RawStatements {
    std::string forward, reversed, count;
};
RawStatements rawStatements(const std::string& from, const std::string& where);

// The start-up's data work: open the three files, read every author, S1 to its
// first row with its row count, S2 for that article.
std::uint64_t rawStartUp(const QString& dir);

// Reading the file and decoding it (UTF-8, else the one-byte code page) into text.
std::uint64_t rawLoadText(const QString& fileName);

} // namespace vantry::bench
