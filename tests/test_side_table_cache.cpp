// Sorts from stored ranks, and the user's cache of them for a collection whose
// tables another tool wrote: used only while it matches the tables; a stale,
// damaged or foreign cache is ignored and written again; nothing is ever written
// beside the tables (the collection is read-only here).
#include "FakeMessageBoxes.h"
#include "MainWindowProgram.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "core/QueryStatement.h"
#include "data/ArticleCountTable.h"
#include "data/KeywordListTable.h"
#include "data/KeywordPostingTable.h"
#include "data/ArticleRankTable.h"
#include "data/AuthorDirectory.h"
#include "data/Connection.h"
#include "data/SideTableCache.h"
#include "results/ResultOrder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace vantry;

namespace {

// The same rows reach the tests by two ways: this text and ArticleQuery::wholeList() both stand in
// bases(), so a source given as text and one built from a query are both compared.
const QStringList WholeList = {"SELECT * FROM ARTICLE", "ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\""};
const QStringList TipQuery = {"SELECT * FROM ARTICLE", "WHERE (ARTICLE.\"Article Type\" = \"Tip\")",
                              "ORDER BY ARTICLE.\"Issue #\", ARTICLE.\"Page Number\""};
// An empty string leaves its criterion off: ("Tip", {}) filters by type alone, ({}, {}) by
// nothing.
QueryCriteria typeAndIssue(const QString& type, const QString& issue)
{
    QueryCriteria criteria;
    criteria.type = !type.isEmpty();
    criteria.typeText = type;
    criteria.issue = !issue.isEmpty();
    criteria.issueText = issue;
    return criteria;
}
ListSource dialogQuery(Connection& connection, const QString& type, const QString& issue)
{
    return ListSource::of(connection, ArticleQuery::matching(typeAndIssue(type, issue)));
}
// The queries of a type, an issue or both are found by their fields; the others, and
// statements given as text, by their ids.
QList<ListSource> bases(Connection& connection)
{
    // The page filter has no ORDER BY, and the type "None" is not among those randomCollection()
    // draws, so an unordered source and an empty one are covered too.
    return {ListSource::of(connection, ArticleQuery::wholeList()), WholeList, TipQuery,
            QStringList{"SELECT * FROM ARTICLE WHERE ARTICLE.\"Page Number\" < 20"},
            dialogQuery(connection, "Tip", {}), dialogQuery(connection, {}, "3"), dialogQuery(connection, "Disk", "4"),
            dialogQuery(connection, "None", {})};
}

// The same seed gives the same collection, which lets a test write it twice and compare the two.
CollectionData randomCollection(unsigned seed)
{
    std::mt19937 random(seed);
    // Words that differ only in case or in the length of a number make the order depend on how
    // keys compare. Two draws from ten words give at most 100 titles for 400 articles, so ties are
    // certain.
    const char* const words[] = {"Grid", "grid", "#24", "#239", "#2401", "Tab", "Taming", "alpha 10", "Alpha 9", "Zebra"};
    const char* const types[] = {"Article", "Review", "Tip", "Clinic", "Disk", "Misc"};
    CollectionData d;
    std::mt19937 names(1); // the same authors in every collection: only the articles tell them apart
    for (int id = 1; id <= 30; ++id)
        d.authors.append({id, QStringLiteral("%1 %2").arg(QLatin1String(words[names() % 10])).arg(QChar(char16_t(u'A' + names() % 26))), QStringLiteral("Bio %1.").arg(id)});
    for (int n = 1; n <= 400; ++n) {
        ArticleRow r;
        // Ids run 3, 6 ... 1200, so an article's id is never its ordinal number and mixing up the
        // two shows.
        r.id = n * 3;
        r.type = QString::fromLatin1(types[random() % 6]);
        r.title = QString::fromLatin1(words[random() % 10]) + QLatin1Char(' ') + QString::fromLatin1(words[random() % 10]);
        r.issue = int(random() % 12) + 1;
        r.page = int(random() % 40);
        // About one article in five has no author, written as 0. A second author is drawn only
        // when there is a first, and may be the same person.
        r.author1 = random() % 5 ? int(random() % 30) + 1 : 0;
        r.author2 = r.author1 && random() % 2 ? int(random() % 30) + 1 : 0;
        d.articles.append(r);
    }
    // Eight spellings, but only six keywords when case is ignored: Grid and grid fall together,
    // and so do the two spellings with an umlaut. The keyword list test counts on that six.
    const char* const keywords[] = {"Grid", "grid", "Zeta", "alpha", "Beta", "\u00c4rger", "\u00e4rger", "Tab"};
    // The draw 1 to 400 times 3 hits only ids that exist. An article can get several keywords, the
    // same one twice, or none.
    for (int k = 0; k < 600; ++k)
        d.keywords.append({qint64(random() % 400 + 1) * 3, QString::fromUtf8(keywords[random() % 8])});
    return d;
}

// Changes a database file behind the program's back, through a connection of its own. A failed
// check in here returns from this helper only; the calling test runs on, though it is marked as
// failed.
void runSql(const QString& file, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free() releases it, and the database is closed before the
    // check below, because a failing QVERIFY2 returns at once.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// What a directory holds, to the nanosecond of each file's last change.
QStringList listing(const QString& dir)
{
    // Hidden files are listed too and names are sorted, so two listings are equal only if no file
    // was added, removed, resized or rewritten between them.
    QStringList out;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // Zeroed first, so that a failing stat() gives the time 0.0 and not whatever was on the
        // stack.
        struct stat st {};
        ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st);
        out << QStringLiteral("%1 %2 %3.%4").arg(info.fileName()).arg(info.size()).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    }
    return out;
}

// Without write permission on the directory no file can be created beside the tables; the execute
// bit stays, as the files cannot be reached without it. A process run as root passes these bits,
// and there only a comparison of listing() shows a write. Write access has to be given back before
// a QTemporaryDir can delete its files.
void setReadOnly(const QString& dir, bool readOnly)
{
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files))
        QFile::setPermissions(info.absoluteFilePath(), readOnly ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner | (readOnly ? QFileDevice::Permissions() : QFileDevice::WriteOwner));
}

// The bytes this process has read so far, as the system counts them.
qint64 bytesReadSoFar()
{
    // The rchar figure counts what read calls return, even when the system serves it from memory,
    // so a file already cached by the system still counts in full. The result is -1 where there is
    // no such file.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Only position and article id are compared; other fields of an entry do not count. As lists of
// pairs, two results can be handed to QCOMPARE.
QList<QPair<int, qint64>> pairs(const std::vector<ListEntry>& entries)
{
    QList<QPair<int, qint64>> out;
    for (const ListEntry& e : entries)
        out.append({e.position, e.articleId});
    return out;
}

} // namespace

// The slots share one cache directory, placed inside cache_ before the first of them and emptied
// after each, so every test starts without a cache file. Collections live in temporary directories
// of the single tests.
class SideTableCacheTest : public QObject {
    Q_OBJECT
    QTemporaryDir cache_;

    // Every column, both ways, each base: the stored ranks give the keys' order; `ranked` says whether there are ranks.
    void compareWithKeys(const QString& dir, bool ranked)
    {
        // Authors and connection are made afresh on each call, so a call after a cache was written
        // or damaged sees the files as they are then.
        AuthorList authors;
        loadAuthorDirectory(authors, dir);
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        for (const ListSource& base : bases(*connection)) {
            // The row count comes from a sort by keys, which needs no ranks, and is handed to both
            // ways of sorting below.
            const qsizetype rows = readSortedFromKeys(*connection, base, 0, Qt::AscendingOrder, authors).size();
            for (int column = 0; column < ListColumnCount; ++column)
                for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                    const auto fromRanks = sortedByStoredRanks(*connection, base, column, order, authors, rows);
                    // With `ranked` false the test ends here for each sort. With it true, a
                    // missing result returns at this line, so the optional is not dereferenced
                    // empty below.
                    QCOMPARE(fromRanks.has_value(), ranked);
                    if (ranked)
                        QCOMPARE(pairs(*fromRanks),
                                 pairs(readSortedFromKeys(*connection, base, column, order, authors, rows)));
                }
        }
    }

    // A collection as another tool writes it: the tables alone, without the tool's side tables.
    QString plainCollection(QTemporaryDir& dir, unsigned seed)
    {
        // The collection is first written whole and then stripped, which has to happen before the
        // files are made read-only. The caller must call setReadOnly(path, false) before its
        // QTemporaryDir goes.
        writeCollection(dir.path(), randomCollection(seed));
        runSql(dir.filePath("ARTICLE.DB"), "DROP TABLE ARTICLE_RANK; DROP TABLE ARTICLE_RANK_STAMP;"
                                           " DROP TABLE ARTICLE_COUNT; DROP TABLE ARTICLE_COUNT_STAMP; PRAGMA user_version = 0;"
                                           " DROP INDEX ARTICLE_TYPE_ISSUE_PAGE");
        runSql(dir.filePath("KEYWORD.DB"), "DROP TABLE KEYWORD_LIST; DROP TABLE KEYWORD_LIST_STAMP;"
                                           " DROP TABLE KEYWORD_POSTING; DROP TABLE KEYWORD_POSTING_STAMP");
        setReadOnly(dir.path(), true);
        return dir.path();
    }

    // Counts names ending in .DB only; a directory that does not exist gives 0.
    int cacheFiles() const { return QDir(sideTableCacheDir()).entryList({"*.DB"}, QDir::Files).size(); }

private slots:
    void initTestCase()
    {
        // The variable must be set before anything asks for the cache directory. The check below
        // matters because cleanup() deletes that directory with all it holds: if it failed, no
        // test slot would run and the user's own cache would stay untouched.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
        QVERIFY(sideTableCacheDir().startsWith(cache_.path()));
    }
    // Runs after each test and after each data row, also when one failed.
    void cleanup() { QDir(sideTableCacheDir()).removeRecursively(); }

    void theToolsRanksSortAsTheKeys()
    {
        QTemporaryDir dir;
        writeCollection(dir.path(), randomCollection(7));
        compareWithKeys(dir.path(), true);
        AuthorList authors;
        loadAuthorDirectory(authors, dir.path());
        // With matching ranks already in the collection the writer declines, and must not leave
        // even an empty file behind.
        QCOMPARE(writeSideTableCache(dir.path(), authors), CacheOutcome::NotNeeded);
        QCOMPARE(cacheFiles(), 0);
    }

    // Tables changed after the tool wrote them: its ranks no longer count.
    void theToolsRanksOfOtherTablesAreNotUsed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("change");
        // This change is in the file that holds the ranks; the next row changes another file, so
        // the ranks must be tied to both.
        QTest::newRow("a title changed") << "ARTICLE.DB" << QByteArray("UPDATE ARTICLE SET Title = 'zz' WHERE rowid = 6");
        QTest::newRow("an author renamed") << "AUTHOR.DB" << QByteArray("UPDATE AUTHOR SET NAME = 'Aa Aa' WHERE rowid = 3");
    }
    void theToolsRanksOfOtherTablesAreNotUsed()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, change);
        QTemporaryDir dir;
        writeCollection(dir.path(), randomCollection(8));
        // Changed before the authors are loaded, so the list handed over agrees with the table as
        // it now is, and only the stored ranks are out of date.
        runSql(dir.filePath(file), change);
        AuthorList authors;
        loadAuthorDirectory(authors, dir.path());
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir.path());
        // Title ranks are asked for in both rows: a renamed author makes them unusable too,
        // although no title moved.
        QVERIFY(!readStoredRanks(*connection, RankedColumn::Title, authors));
    }

    // The counts of a query by type and issue, the query dialog's keyword list and each keyword's articles, as the tool stores them.
    void aPlainCollectionGetsItsCountsAndKeywordsInTheCache()
    {
        // Both collections come from seed 15. The one in `tool` keeps its stored tables and
        // supplies the expected answers for the stripped one in `dir`.
        QTemporaryDir tool, dir;
        writeCollection(tool.path(), randomCollection(15));
        const QString path = plainCollection(dir, 15);
        QList<std::pair<QueryCriteria, qint64>> counts;
        for (const auto& [type, issue] : QList<std::pair<QString, QString>>{{{}, {}}, {"Tip", {}}, {{}, "3"}, {"Disk", "3"}, {"None", {}}}) {
            const QueryCriteria criteria = typeAndIssue(type, issue);
            const std::unique_ptr<Connection> toolConnection = Connection::ownFor(tool.path());
            const auto count = storedArticleCount(*toolConnection, criteria);
            // A type that no article has must also get an answer; an empty optional would mean
            // that no counts are stored.
            QVERIFY(count);
            counts.append({criteria, *count});
        }
        const auto toolList = readStoredKeywordList(*Connection::ownFor(tool.path()));
        QVERIFY(toolList && toolList->size() == 6);
        // In turn: a wildcard on both sides in another case, one in place of a leading umlaut, an
        // exact word, and a word that matches nothing. The last must give an empty list, not an
        // empty optional.
        const QStringList patterns{"%GRID%", "%rger", "Tab", "nothing"};
        QList<std::vector<qint64>> posted;
        for (const QString& pattern : patterns) {
            const auto ids = postedArticles(*Connection::ownFor(tool.path()), pattern, {});
            QVERIFY(ids);
            posted.append(*ids);
        }
        QVERIFY(!posted[0].empty() && posted[3].empty());
        // Opened and asked before the cache exists. The three refusals come first so that the same
        // connection can be shown to change its answer after the write, without being reopened.
        const std::unique_ptr<Connection> connection = Connection::ownFor(path);
        QVERIFY(!storedArticleCount(*connection, counts[1].first));
        QVERIFY(!readStoredKeywordList(*connection));
        QVERIFY(!postedArticles(*connection, patterns[0], {}));
        AuthorList authors;
        loadAuthorDirectory(authors, path);
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::Written);
        // The connection open while the cache was written finds it once it is whole.
        for (const auto& [criteria, count] : counts)
            QCOMPARE(storedArticleCount(*connection, criteria), std::optional<qint64>(count));
        QCOMPARE(readStoredKeywordList(*connection), toolList);
        for (qsizetype k = 0; k < patterns.size(); ++k)
            QCOMPARE(postedArticles(*connection, patterns[k], {}), std::optional<std::vector<qint64>>(posted[k]));
        setReadOnly(path, false);
    }

    // Start-up reads the authors' names from the cache, not the table's pages of biographies.
    void startUpReadsTheNamesFromTheCache()
    {
        QTemporaryDir dir;
        // The 400 biographies of 4000 characters make 1.6 million characters, beside which the
        // names are small. Reading the whole table would therefore go far over the limit checked
        // below.
        CollectionData d = randomCollection(16);
        for (AuthorRow& a : d.authors)
            a.bio = QString(4000, QChar(char16_t(u'a' + a.id % 26))) + QString::number(a.id);
        for (int id = 31; id <= 400; ++id)
            d.authors.append({id, QStringLiteral("Author %1").arg(id), QString(4000, QChar(u'b'))});
        writeCollection(dir.path(), d);
        // Without this index and the rank tables the collection is no longer complete, and the
        // writer below answers Written instead of NotNeeded.
        runSql(dir.filePath("AUTHOR.DB"), "DROP INDEX AUTHOR_ID_NAME");
        runSql(dir.filePath("ARTICLE.DB"), "DROP TABLE ARTICLE_RANK; DROP TABLE ARTICLE_RANK_STAMP");
        setReadOnly(dir.path(), true);
        QList<std::pair<qint64, QString>> names;
        {
            AuthorList before;
            loadAuthorDirectory(before, dir.path());
            for (qsizetype k = 0; k < before.size(); ++k)
                names.append({before.idAt(k), before.nameAt(k)});
            QCOMPARE(writeSideTableCache(dir.path(), before), CacheOutcome::Written);
        } // its connection closed: nothing of the table is held in memory
        AuthorList after;
        // The two readings enclose the load alone; biographies are fetched only after the second,
        // so they do not count.
        const qint64 read = bytesReadSoFar();
        loadAuthorDirectory(after, dir.path());
        const qint64 bytes = bytesReadSoFar() - read;
        QVERIFY2(bytes < QFileInfo(dir.filePath("AUTHOR.DB")).size() / 10, qPrintable(QString::number(bytes)));
        QCOMPARE(after.size(), names.size());
        for (qsizetype k = 0; k < names.size(); ++k) {
            QCOMPARE(after.idAt(k), names[k].first);
            QCOMPARE(after.nameAt(k), names[k].second);
        }
        // Index 0 is author 1, whose biography ends in his number; 250 and the last fall among the
        // authors added above. They show that a directory loaded from the cache still reaches the
        // table for the rest.
        for (qsizetype k : {qsizetype(0), qsizetype(250), names.size() - 1})
            QCOMPARE(after.bioAt(k), d.authors[k].bio.toUtf8());
        setReadOnly(dir.path(), false);
    }

    void aPlainCollectionGetsItsRanksInTheCache()
    {
        QTemporaryDir dir;
        const QString path = plainCollection(dir, 9);
        // Taken before the first read, so a file left by merely reading the collection would show
        // up as well.
        const QStringList before = listing(path);
        compareWithKeys(path, false);
        AuthorList authors;
        loadAuthorDirectory(authors, path);
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::Written);
        QCOMPARE(listing(path), before); // nothing beside the tables
        QCOMPARE(cacheFiles(), 1);
        QVERIFY(QFileInfo::exists(sideTableCacheFile(collectionIdentity(path))));
        compareWithKeys(path, true);
        // A second call finds a whole file for the same identity and leaves it; the count stays at
        // one.
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::AlreadyThere);
        QCOMPARE(cacheFiles(), 1);
        QCOMPARE(listing(path), before);
        setReadOnly(path, false);
    }

    // A collection changed since its cache was written has another identity: the old file is not read.
    void aStaleCacheIsIgnoredAndWrittenAgain()
    {
        QTemporaryDir dir;
        const QString path = plainCollection(dir, 10);
        AuthorList authors;
        loadAuthorDirectory(authors, path);
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::Written);
        // The file name is derived from the collection's identity, so keeping the old name shows
        // whether the change gave a new one.
        const QString old = sideTableCacheFile(collectionIdentity(path));
        setReadOnly(path, false);
        runSql(dir.filePath("ARTICLE.DB"), "UPDATE ARTICLE SET Title = '#1 first' WHERE rowid = 9");
        setReadOnly(path, true);
        QVERIFY(sideTableCacheFile(collectionIdentity(path)) != old);
        compareWithKeys(path, false);
        // The authors loaded before the change are still right, as only ARTICLE.DB was touched.
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::Written);
        compareWithKeys(path, true);
        setReadOnly(path, false);
    }

    void aDamagedOrForeignCacheIsIgnoredAndWrittenAgain_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("not a database") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("another collection's file under this name") << 2;
        QTest::newRow("a rank row missing") << 3;
        QTest::newRow("ranks beyond the articles") << 4;
    }
    void aDamagedOrForeignCacheIsIgnoredAndWrittenAgain()
    {
        QFETCH(int, damage);
        QTemporaryDir dir, other;
        // Seeds 11 and 12 differ in their articles but share their authors, so the foreign file
        // can be told apart only by the articles.
        const QString path = plainCollection(dir, 11);
        const QString otherPath = plainCollection(other, 12);
        AuthorList authors, otherAuthors;
        loadAuthorDirectory(authors, path);
        loadAuthorDirectory(otherAuthors, otherPath);
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::Written);
        const QString file = sideTableCacheFile(collectionIdentity(path));
        // Owner write access is set first, so the damage can be done whatever mode the writer left
        // on the file.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (damage == 0) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(5000, 'x'));
        } else if (damage == 1) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == 2) {
            QCOMPARE(writeSideTableCache(otherPath, otherAuthors), CacheOutcome::Written);
            // QFile::copy() does not overwrite, so the file in place has to go first. The copy is
            // a sound database under the right name, and only its content can give it away.
            QFile::remove(file);
            QVERIFY(QFile::copy(sideTableCacheFile(collectionIdentity(otherPath)), file));
        } else if (damage == 3) {
            // The rest of the file stays sound, which is why the check below asks for this column.
            runSql(file, "DELETE FROM ARTICLE_RANK WHERE \"Column\" = 'Authors'");
        } else {
            // The length stays the same, so a test of the size alone would pass; the ranks
            // themselves have to be looked at.
            runSql(file, "UPDATE ARTICLE_RANK SET \"Values\" = randomblob(length(\"Values\")) WHERE \"Column\" = 'Authors'");
        }
        const std::unique_ptr<Connection> connection = Connection::ownFor(path);
        // For the two kinds of damage confined to ranks, nothing is asserted about counts and
        // keywords.
        if (damage != 3 && damage != 4) {
            QueryCriteria tips;
            tips.type = true;
            tips.typeText = QStringLiteral("Tip");
            QVERIFY(!storedArticleCount(*connection, tips));
            QVERIFY(!readStoredKeywordList(*connection));
        }
        QVERIFY(!sortedByStoredRanks(*connection, WholeList, AuthorsColumn, Qt::AscendingOrder, authors,
                                     qsizetype(readSortedFromKeys(*connection, WholeList, 0, Qt::AscendingOrder, authors).size())));
        // Written, not AlreadyThere: the writer has to notice the damage itself and replace the
        // file, while the connection opened above is still there.
        QCOMPARE(writeSideTableCache(path, authors), CacheOutcome::Written);
        compareWithKeys(path, true);
        setReadOnly(path, false);
        setReadOnly(otherPath, false);
    }

    // The cache keeps within its bound, the least recently used files going first.
    void theCacheIsBounded()
    {
        QDir().mkpath(sideTableCacheDir());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << QDir(sideTableCacheDir()).filePath(QStringLiteral("%1.DB").arg(i));
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
            f.close();
            // The time is set after the written data is closed, since a later write would replace
            // it. File i is 100 * (5 - i) seconds old: 500 for the first, 100 for the last.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-100 * (5 - i)), QFileDevice::FileModificationTime));
        }
        // Five files of 1000 bytes against a bound of 2500 leave room for two. The first is kept
        // by request, so one place remains and goes to the newest, files[4].
        trimSideTableCache(files[0], 2500); // the oldest is kept as the one in use
        QVERIFY(QFileInfo::exists(files[0]));
        QVERIFY(QFileInfo::exists(files[4]));
        QVERIFY(!QFileInfo::exists(files[3]) || !QFileInfo::exists(files[2]));
        QCOMPARE(cacheFiles(), 2);
    }

    // Stopped between rows, the writer leaves no file.
    void aStoppedWriterLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = plainCollection(dir, 13);
        AuthorList authors;
        loadAuthorDirectory(authors, path);
        // The callback asks for a stop the first time it is called.
        QCOMPARE(writeSideTableCache(path, authors, [] { return true; }), CacheOutcome::Stopped);
        // Lists files of any ending, so a part-written one under a temporary name would be found
        // too.
        QCOMPARE(QDir(sideTableCacheDir()).entryList(QDir::Files).size(), 0);
        setReadOnly(path, false);
    }

    // Once its window is up the program writes the cache on a thread of its own, beside nothing of the collection's.
    void theProgramWritesTheCacheOnceItsWindowIsUp()
    {
        testing::FakeMessageBoxes boxes;
        testing::MainWindowProgram p(randomCollection(14));
        const QString path = p.dir.path();
        // Dropped before the start, so the program finds a collection without ranks and has a
        // cache to write.
        runSql(p.dir.filePath("ARTICLE.DB"), "DROP TABLE ARTICLE_RANK; DROP TABLE ARTICLE_RANK_STAMP");
        setReadOnly(path, true);
        const QStringList before = listing(path);
        p.start();
        QCOMPARE(cacheFiles(), 0); // nothing before the first paint
        p.form()->show();
        const QString file = sideTableCacheFile(collectionIdentity(path));
        // The wait keeps the event loop running, which the window needs to be painted. That the
        // file is whole as well is shown by compareWithKeys() below.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 60000);
        p.stop();
        QCOMPARE(listing(path), before);
        compareWithKeys(path, true);
        QVERIFY(boxes.shown().isEmpty());
        setReadOnly(path, false);
    }

    void ranksOrderTiesAsGiven()
    {
        const std::vector<int> up = orderByRanks({2, 0, 1, 0, 2}, false);
        // Ranks {2, 0, 1, 0, 2}: rank 0 is at 1 and 3, rank 1 at 2, rank 2 at 0 and 4. Descending
        // is not the ascending list reversed, which would be 4, 0, 2, 3, 1: equal ranks keep their
        // given order both ways.
        QCOMPARE(QList<int>(up.begin(), up.end()), (QList<int>{1, 3, 2, 0, 4}));
        const std::vector<int> down = orderByRanks({2, 0, 1, 0, 2}, true);
        QCOMPARE(QList<int>(down.begin(), down.end()), (QList<int>{0, 4, 2, 1, 3}));
    }
};

QTEST_MAIN(SideTableCacheTest)
#include "test_side_table_cache.moc"
