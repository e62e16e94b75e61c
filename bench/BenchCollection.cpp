/*
 * Makes the data the benchmarks run on and keeps it on disk: collections of random but repeatable
 * articles, authors and keywords, plain copies of them, and a set of source files. A seeded
 * Generator feeds generate(), and the collection writer turns the result into database files.
 * plainCollectionDir() copies those files, so it calls collectionDir() first. The three public
 * functions write a ".complete" file last and take its presence as proof that the directory is
 * whole, so a build that was cut short is wiped and made again.
 */
#include "BenchCollection.h"
#include "collection/CollectionWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <random>

namespace vantry::bench {
namespace {

const char* const Onsets[] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n", "p", "r", "s", "t", "v", "w",
                              "z", "br", "ch", "cl", "dr", "fl", "pl", "pr", "sh", "st", "th", "tr", "qu"};
const char* const Vowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "io", "ou", "y"};
const char* const Codas[] = {"", "", "", "n", "r", "s", "t", "x", "m", "l", "ck", "nd", "st"};
// generate() picks these by index with weights of its own, so a new order here changes how often
// each type occurs.
const char* const Types[] = {"Article", "Review", "Tip", "Clinic", "Disk", "Misc"};

// All values come from one engine in sequence. One more or one fewer draw anywhere shifts
// everything generated after it, which calls for a new GeneratorVersion.
class Generator {
public:
    explicit Generator(quint64 seed) : rng_(seed) {}

    // Both ends are included, so callers pass a size less one for an index; low must not be above
    // high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    QString syllable()
    {
        return QString::fromLatin1(Onsets[between(0, std::size(Onsets) - 1)])
            + QString::fromLatin1(Vowels[between(0, std::size(Vowels) - 1)])
            + QString::fromLatin1(Codas[between(0, std::size(Codas) - 1)]);
    }
    QString word(int minSyllables = 1, int maxSyllables = 3)
    {
        QString w;
        for (int i = between(minSyllables, maxSyllables); i > 0; --i)
            w += syllable();
        return w;
    }
    static QString capitalised(QString w)
    {
        if (!w.isEmpty())
            w[0] = w[0].toUpper();
        return w;
    }
    // Words up to `length` characters, as running text.
    QString words(int minLength, int maxLength, bool capitalEach)
    {
        const int length = between(minLength, maxLength);
        QString text;
        while (text.size() < length) {
            QString w = word();
            if (capitalEach)
                w = capitalised(w);
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + w;
        }
        // The loop stops after a whole word, so the cut may fall inside one. If it falls just
        // after a space, trimming that space leaves the text one character short: a drawn length
        // of 20 then gives 19.
        return text.left(length).trimmed();
    }
    // Sentences of about `length` characters, with a line break now and then.
    QString prose(int minLength, int maxLength, double lineBreak)
    {
        // Sentences are added whole, so the result may pass the drawn length by up to 112
        // characters: a sentence of 110, its full stop and a CR LF, on a text one short of it.
        // prose(200, 600, ...) thus ends at 712 at most.
        const int length = between(minLength, maxLength);
        QString text;
        while (text.size() < length) {
            QString sentence = capitalised(words(20, 110, false)) + QLatin1Char('.');
            if (!text.isEmpty())
                text += chance(lineBreak) ? QStringLiteral("\r\n") : QStringLiteral(" ");
            text += sentence;
        }
        return text;
    }

private:
    std::mt19937_64 rng_;
};

bool containsSearch(const QString& text) { return text.contains(SearchText, Qt::CaseInsensitive); }

// A few thousand keywords of mixed case; 1% of them hold the search text.
QStringList vocabulary(Generator& g)
{
    const int count = 3000;
    QStringList words;
    QSet<QString> seen;
    while (words.size() < count) {
        QString w;
        const int style = g.between(0, 9);
        // Positions 0, 100, ... 2900 get a word with the search text, 30 of 3000. A rejected word
        // leaves the size as it was, so the next try is for the same position and takes this
        // branch again.
        if (words.size() % 100 == 0) {
            const QString parts[] = {QStringLiteral("Grid"), g.capitalised(g.word(1, 2))};
            w = g.chance(0.5) ? parts[0] + parts[1] : parts[1] + (g.chance(0.5) ? QStringLiteral(" grid") : QStringLiteral("Grid"));
        } else if (style < 5) {
            w = g.capitalised(g.word(1, 3)) + g.capitalised(g.word(1, 2)); // CamelCase
        } else if (style < 7) {
            w = g.word(2, 4); // lower case
        } else if (style < 8) {
            w = g.word(1, 2).toUpper(); // an acronym
        } else {
            w = g.capitalised(g.word(1, 3)) + QLatin1Char(' ') + g.capitalised(g.word(1, 3));
        }
        if (w.size() < 4 || w.size() > 28)
            continue;
        // Holds the share at exactly 1% even if the syllable tables come to spell the search text
        // by chance.
        if (words.size() % 100 != 0 && containsSearch(w))
            continue;
        // Compared in lower case because generate() changes the case of some rows; two entries
        // differing only in case would run together there.
        if (seen.contains(w.toLower()))
            continue;
        seen.insert(w.toLower());
        words.append(w);
    }
    return words;
}

// Needs at least one article and one author, because the draws and the clamp below use the range
// from 1 to those counts.
CollectionData generate(const CollectionSize& size)
{
    // The seed depends on the article count, so each of the sizes has its own data, the same on
    // every run.
    Generator g(20240601ULL + quint64(size.articles));
    CollectionData data;

    data.authors.reserve(size.authors);
    for (int id = 1; id <= size.authors; ++id) {
        AuthorRow a;
        a.id = id;
        a.name = g.capitalised(g.word(1, 2)) + QLatin1Char(' ') + g.capitalised(g.word(1, 3));
        QString bio = g.prose(170, 760, g.chance(0.4) ? 0.3 : 0.0);
        bio += QStringLiteral(" E-mail: ") + a.name.toLower().replace(QLatin1Char(' '), QLatin1Char('.'))
            + QStringLiteral("@example.com");
        a.bio = bio;
        data.authors.append(std::move(a));
    }

    data.articles.reserve(size.articles);
    for (int i = 0; i < size.articles; ++i) {
        ArticleRow r;
        r.id = i + 1;
        // Of 60 equally likely rolls, 10 give Tip, 27 Article, 6 each Review, Clinic and Disk, and
        // 5 Misc.
        const int roll = g.between(0, 59);
        r.type = QString::fromLatin1(roll < 10 ? Types[2] : roll < 37 ? Types[0] : roll < 43 ? Types[1]
                                     : roll < 49 ? Types[3] : roll < 55 ? Types[4] : Types[5]);
        r.directory = g.chance(0.4) ? g.word(1, 2).toUpper().left(8) : QString();
        r.title = g.capitalised(g.words(20, 64, true));
        // Author ids start at 1, so 0 matches no author. The three draws are independent, and an
        // article can name the same author twice.
        r.author1 = g.chance(0.95) ? g.between(1, size.authors) : 0;
        r.author2 = g.chance(0.3) ? g.between(1, size.authors) : 0;
        r.author3 = g.chance(0.1) ? g.between(1, size.authors) : 0;
        // Spreads the articles evenly over issues 1 to 100 in id order: with 1000 articles, i =
        // 999 gives 1 + 99 = 100.
        r.issue = 1 + qint64(i) * 100 / size.articles;
        r.page = r.type == QLatin1String("Disk") ? g.between(1, 900) : g.between(1, 160);
        r.summary = g.prose(200, 600, 0.05);
        data.articles.append(std::move(r));
    }

    const QStringList words = vocabulary(g);
    data.keywords.reserve(size.keywordRows);
    for (int k = 0; k < size.keywordRows; ++k) {
        KeywordRow row;
        // Spreads the rows evenly over the articles, then moves each by up to two ids. In the
        // small size, k = 25 gives 1 + 25 * 1000 / 10000 = 3, so an article from 1 to 5. The
        // product needs 64 bits: at the huge size it nears 5,000,000 * 1,000,000.
        const qint64 centre = 1 + qint64(k) * size.articles / size.keywordRows;
        row.articleId = std::clamp<qint64>(centre + g.between(-2, 2), 1, size.articles);
        QString w = words[g.between(0, int(words.size()) - 1)];
        // One row in 20 goes to lower case and one in 20 to upper, so the same keyword turns up in
        // several spellings.
        const int variant = g.between(0, 19);
        if (variant == 0)
            w = w.toLower();
        else if (variant == 1)
            w = w.toUpper();
        row.keyword = w;
        data.keywords.append(std::move(row));
    }
    return data;
}

void writeFile(const QString& name, const QByteArray& content)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a ".complete" marker never
    // appears half written. Any failure ends the process.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        qFatal("cannot write %s", qPrintable(name));
}

// Source text of `bytes` bytes: lines of code-like text.
QByteArray sourceText(Generator& g, qint64 bytes)
{
    QByteArray text;
    // A line is at most 8 spaces, 90 characters and 2 for its end, so the last one overshoots by
    // less than the 200 spare bytes and the buffer need not grow.
    text.reserve(bytes + 200);
    while (text.size() < bytes) {
        QByteArray line(g.between(0, 4) * 2, ' ');
        line += g.words(10, 90, false).toLatin1();
        line += g.chance(0.3) ? ";\n" : "\n";
        text += line;
    }
    // Leaves room for the final newline, so the size is exact; `bytes` must be at least 1.
    text.truncate(bytes - 1);
    text += '\n';
    return text;
}

// The tables, indexes and side tables the collection writer makes, as a short digest.
QString schemaDigest()
{
    // Worked out once per process, by letting the writer make a collection of one row per table
    // and reading back what it created.
    static const QString digest = [] {
        QTemporaryDir dir;
        if (!dir.isValid())
            qFatal("no temporary directory");
        CollectionData data;
        data.authors.append({1, QStringLiteral("A B"), QStringLiteral("C")});
        data.articles.append({1, QStringLiteral("Tip"), {}, QStringLiteral("T"), 1, 0, 0, 1, 1, QStringLiteral("S")});
        data.keywords.append({1, QStringLiteral("K")});
        writeCollection(dir.path(), data);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const char* file : {"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}) {
            sqlite3* db = nullptr;
            const QByteArray name = QFile::encodeName(QDir(dir.path()).filePath(QString::fromLatin1(file)));
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
                || sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name", -1, &stmt, nullptr)
                    != SQLITE_OK)
                qFatal("cannot read the schema of %s", file);
            // The rows come sorted by name, so the order of creation does not alter the digest.
            // SQLite gives a null sql for its automatic indexes, which is skipped.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < 3; ++c)
                    if (const unsigned char* text = sqlite3_column_text(stmt, c))
                        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text)));
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
        return QString::fromLatin1(hash.result().toHex().left(8));
    }();
    return digest;
}

} // namespace

QString collectionDir(const QString& cacheDir, const CollectionSize& size, double* seconds)
{
    // Set first, so that both early returns report 0.
    if (seconds)
        *seconds = 0;
    QDir().mkpath(cacheDir);
    const QString dir = QDir(cacheDir).filePath(
        QStringLiteral("%1-v%2-%3").arg(QString::fromLatin1(size.name)).arg(GeneratorVersion).arg(schemaDigest()));
    const QString done = QDir(dir).filePath(QStringLiteral(".complete"));
    if (QFileInfo::exists(done))
        return dir;
    // Two runs at once (two worktrees share the cache) make it once.
    QLockFile lock(dir + QStringLiteral(".lock"));
    // By default QLockFile may treat a lock older than 30 seconds as stale. Building a collection
    // can take longer, so age must not count.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        qFatal("cannot lock %s", qPrintable(dir));
    // Another process may have finished the collection while this one waited for the lock.
    if (QFileInfo::exists(done))
        return dir;
    QElapsedTimer timer;
    timer.start();
    // Without the marker, whatever is there is a leftover. The lock file lies beside the
    // directory, not in it, and survives this.
    QDir(dir).removeRecursively();
    writeCollection(dir, generate(size));
    writeFile(done, QByteArray::number(size.articles));
    if (seconds)
        *seconds = timer.elapsed() / 1000.0;
    return dir;
}

QString plainCollectionDir(const QString& cacheDir, const CollectionSize& size, double* seconds)
{
    if (seconds)
        *seconds = 0;
    // Called without `seconds`, so the time reported is that of the plain copy alone. The name
    // built on this path carries the same version and digest.
    const QString tool = collectionDir(cacheDir, size);
    const QString dir = tool + QStringLiteral("-plain");
    const QString done = QDir(dir).filePath(QStringLiteral(".complete"));
    if (QFileInfo::exists(done))
        return dir;
    QLockFile lock(dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        qFatal("cannot lock %s", qPrintable(dir));
    if (QFileInfo::exists(done))
        return dir;
    QElapsedTimer timer;
    timer.start();
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const struct {
        const char* file;
        const char* table;
        const char* index;
    } files[] = {{"ARTICLE.DB", "ARTICLE", "CREATE INDEX ARTICLE_ISSUE_PAGE ON ARTICLE (\"Issue #\", \"Page Number\")"},
                 {"AUTHOR.DB", "AUTHOR", nullptr},
                 {"KEYWORD.DB", "KEYWORD", "CREATE INDEX KEYWORD_ID ON KEYWORD (\"Article ID\")"}};
    for (const auto& f : files) {
        const QString target = QDir(dir).filePath(QString::fromLatin1(f.file));
        if (!QFile::copy(QDir(tool).filePath(QString::fromLatin1(f.file)), target))
            qFatal("cannot copy %s", f.file);
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(target).constData(), &db) != SQLITE_OK)
            qFatal("cannot open %s", f.file);
        // The statements are gathered first and run after the query is finalized, since SQLite
        // refuses to drop a table while a read of the schema is open.
        QStringList drops;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            // Dropping a table takes its indexes with it, so a later statement may find its target
            // gone; IF EXISTS lets that pass.
            if (type == QLatin1String("index") || (type == QLatin1String("table") && name != QLatin1String(f.table)))
                drops << QStringLiteral("DROP %1 IF EXISTS \"%2\"").arg(type.toUpper(), name);
        }
        sqlite3_finalize(stmt);
        drops << QStringLiteral("PRAGMA user_version = 0");
        if (f.index)
            drops << QString::fromLatin1(f.index);
        // Runs last, to rewrite the file without the pages the drops freed; otherwise it would
        // keep its old size.
        drops << QStringLiteral("VACUUM");
        for (const QString& sql : drops)
            if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                qFatal("cannot run %s: %s", qPrintable(sql), sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    writeFile(done, QByteArray::number(size.articles));
    if (seconds)
        *seconds = timer.elapsed() / 1000.0;
    return dir;
}

SourceFiles sourceFiles(const QString& cacheDir)
{
    const QString dir = QDir(cacheDir).filePath(QStringLiteral("files-v%1").arg(GeneratorVersion));
    SourceFiles files{QDir(dir).filePath(QStringLiteral("copy")), QDir(dir).filePath(QStringLiteral("VIEW5MB.PAS"))};
    const QString done = QDir(dir).filePath(QStringLiteral(".complete"));
    if (QFileInfo::exists(done))
        return files;
    QDir(dir).removeRecursively();
    QDir().mkpath(files.copyDir);
    // One generator with a fixed seed serves all the files in turn, so their number, sizes and
    // order decide the content of each, the viewer's file included.
    Generator g(77);
    for (int i = 0; i < 200; ++i)
        writeFile(QDir(files.copyDir).filePath(QStringLiteral("UNIT%1.PAS").arg(i, 3, 10, QLatin1Char('0'))),
                  sourceText(g, 512 * 1024));
    writeFile(files.viewFile, sourceText(g, 5 * 1024 * 1024));
    writeFile(done, "1");
    return files;
}

} // namespace vantry::bench
