// Damaged and malformed collections: the program reports what is wrong, keeps
// running where it can, never crashes or hangs, and leaves every file as it was.
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "app/ProgramValues.h"
#include "app/SplashWindow.h"
#include "app/Startup.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "data/AuthorDirectory.h"
#include "data/Query.h"
#include "platform/ProgramCursor.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <unistd.h>

using namespace vantry;
using namespace vantry::testing;

namespace {

const QByteArray ArticleSchema = R"(CREATE TABLE ARTICLE ("Article ID" INTEGER, "Article Type" TEXT, "Directory" TEXT,)"
                                 R"( "Title" TEXT, "Author 1" INTEGER, "Author 2" INTEGER, "Author 3" INTEGER,)"
                                 R"( "Issue #" INTEGER, "Page Number" INTEGER, "Summary" TEXT))";
const QByteArray AuthorSchema = R"(CREATE TABLE AUTHOR ("AUTHOR ID" INTEGER, "NAME" TEXT, "Bio & E-mail address" TEXT))";
const QByteArray KeywordSchema = R"(CREATE TABLE KEYWORD ("Article ID" INTEGER, "Keyword" TEXT))";
const QByteArray ArticleIndex = R"(CREATE INDEX ARTICLE_ISSUE_PAGE ON ARTICLE ("Issue #", "Page Number"))";

// A good article row in the column order of ArticleSchema.
QVariantList article(qint64 id, const char* type, qint64 issue, qint64 page, qint64 a1 = 1, qint64 a2 = 0, qint64 a3 = 0)
{
    return {id, QString::fromLatin1(type), QString(), QStringLiteral("Title %1").arg(id), a1, a2, a3, issue, page,
            QStringLiteral("Summary %1").arg(id)};
}

QList<QVariantList> goodArticles()
{
    return {article(1, "Article", 1, 1, 1, 2), article(2, "Tip", 1, 5, 2), article(3, "Disk", 2, 3, 3),
            article(4, "Review", 2, 9, 1, 3), article(5, "Clinic", 3, 1, 2)};
}

QList<QVariantList> goodAuthors()
{
    return {{1, QStringLiteral("Ann Archer"), QStringLiteral("Ann writes. She lives in Leeds.")},
            {2, QStringLiteral("Bo Brand"), QStringLiteral("Bo designs databases.")},
            {3, QStringLiteral("Cy Cole"), QString()}};
}

QList<QVariantList> goodKeywords()
{
    return {{1, QStringLiteral("Grids")}, {1, QStringLiteral("alpha")}, {2, QStringLiteral("Arrays")},
            {4, QStringLiteral("Beta")}};
}

void writeGood(const QString& dir)
{
    writeRawTable(dir + "ARTICLE.DB", ArticleSchema, goodArticles(), {ArticleIndex});
    writeRawTable(dir + "AUTHOR.DB", AuthorSchema, goodAuthors());
    writeRawTable(dir + "KEYWORD.DB", KeywordSchema, goodKeywords());
}

// Good rows first (start-up works), then the given bad ones.
void articlesFollowedBy(const QString& dir, const QList<QVariantList>& bad, const QByteArray& schema = ArticleSchema)
{
    QList<QVariantList> rows = goodArticles();
    rows += bad;
    writeRawTable(dir + "ARTICLE.DB", schema, rows);
}

QList<QVariantList> withoutColumn(QList<QVariantList> rows, int column)
{
    for (QVariantList& row : rows)
        row.removeAt(column);
    return rows;
}

QList<QVariantList> withExtraColumns(QList<QVariantList> rows)
{
    for (QVariantList& row : rows)
        row << QStringLiteral("extra") << 42;
    return rows;
}

QByteArray schemaWithout(QByteArray schema, const QByteArray& field, const QByteArray& type)
{
    schema.replace(", \"" + field + "\" " + type, "");
    schema.replace("\"" + field + "\" " + type + ", ", "");
    return schema;
}

QByteArray schemaWithExtras(QByteArray schema)
{
    schema.chop(1);
    return schema + R"(, "Extra Text" TEXT, "Extra Number" INTEGER))";
}

const QByteArray InvalidUtf8 = QByteArray("Bad \xC3\x28 \xFF\xFE \xE2\x82 end", 16);

// How start-up ends for a collection.
enum class StartUp {
    Clean,    // no message at all
    Reported, // the default error report once; the window runs without an article
    Ends,     // an error box, then the program ends
};

struct BadCase {
    std::function<void(const QString& dir)> make; // on a good collection
    StartUp startUp;
    bool quiet;         // no message at any time
    QString mentioned;  // a message names this (empty: no check)
};

QMap<QString, BadCase> badCases()
{
    QMap<QString, BadCase> cases;
    const QStringList tables = {QStringLiteral("ARTICLE"), QStringLiteral("AUTHOR"), QStringLiteral("KEYWORD")};
    for (const QString& table : tables) {
        // A table that cannot be read at all: ARTICLE and KEYWORD (read by the
        // first refresh) end the program, AUTHOR is reported and the window runs.
        const StartUp unreadable = table == QLatin1String("AUTHOR") ? StartUp::Reported : StartUp::Ends;
        const QString file = table + ".DB";
        cases.insert(table + " of zero bytes", {[file](const QString& d) { makeZeroBytes(d + file); }, unreadable,
                                                false, "holds no table " + table});
        cases.insert(table + " of random bytes", {[file](const QString& d) { fillWithRandomBytes(d + file); },
                                                  unreadable, false, "not a database"});
        cases.insert(table + " is a directory", {[file](const QString& d) { makeDirectoryInstead(d + file); },
                                                 unreadable, false, "not a file"});
        cases.insert(table + " is missing", {[file](const QString& d) { QFile::remove(d + file); }, unreadable, false,
                                             "does not exist"});
    }

    // Truncated: the schema page survives, the rows are cut off in the middle.
    cases.insert("ARTICLE truncated", {[](const QString& d) {
                                           QList<QVariantList> rows;
                                           for (int i = 1; i <= 3000; ++i)
                                               rows << article(i, "Article", 1 + i / 100, i % 100, 1 + i % 3);
                                           writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                                           truncateToHalf(d + "ARTICLE.DB");
                                       },
                                       StartUp::Ends, false, "damaged"});
    cases.insert("AUTHOR truncated", {[](const QString& d) {
                                          QList<QVariantList> rows = goodAuthors();
                                          for (int i = 4; i <= 3000; ++i)
                                              rows << QVariantList{i, QStringLiteral("Author %1").arg(i),
                                                                   QString(200, QLatin1Char('b'))};
                                          writeRawTable(d + "AUTHOR.DB", AuthorSchema, rows);
                                          truncateToHalf(d + "AUTHOR.DB");
                                      },
                                      StartUp::Reported, false, "damaged"});
    cases.insert("KEYWORD truncated", {[](const QString& d) {
                                           QList<QVariantList> rows = goodKeywords();
                                           for (int i = 0; i < 20000; ++i)
                                               rows << QVariantList{6 + i, QStringLiteral("Keyword %1").arg(i)};
                                           writeRawTable(d + "KEYWORD.DB", KeywordSchema, rows);
                                           truncateToHalf(d + "KEYWORD.DB");
                                       },
                                       StartUp::Ends, false, "damaged"});

    // Fields.
    cases.insert("ARTICLE without Summary",
                 {[](const QString& d) {
                      writeRawTable(d + "ARTICLE.DB", schemaWithout(ArticleSchema, "Summary", "TEXT"),
                                    withoutColumn(goodArticles(), 9));
                  },
                  StartUp::Clean, true, {}});
    cases.insert("ARTICLE without Article ID",
                 {[](const QString& d) {
                      writeRawTable(d + "ARTICLE.DB", schemaWithout(ArticleSchema, "Article ID", "INTEGER"),
                                    withoutColumn(goodArticles(), 0));
                  },
                  StartUp::Ends, false, "Article ID"});
    cases.insert("ARTICLE without Issue #",
                 {[](const QString& d) {
                      writeRawTable(d + "ARTICLE.DB", schemaWithout(ArticleSchema, "Issue #", "INTEGER"),
                                    withoutColumn(goodArticles(), 7));
                  },
                  StartUp::Ends, false, "Issue #"});
    cases.insert("AUTHOR without NAME",
                 {[](const QString& d) {
                      writeRawTable(d + "AUTHOR.DB", schemaWithout(AuthorSchema, "NAME", "TEXT"),
                                    withoutColumn(goodAuthors(), 1));
                  },
                  StartUp::Reported, false, "NAME"});
    cases.insert("KEYWORD without Keyword",
                 {[](const QString& d) {
                      writeRawTable(d + "KEYWORD.DB", schemaWithout(KeywordSchema, "Keyword", "TEXT"),
                                    withoutColumn(goodKeywords(), 1));
                  },
                  StartUp::Ends, false, "KEYWORD"});
    cases.insert("extra fields everywhere", {[](const QString& d) {
                                                 writeRawTable(d + "ARTICLE.DB", schemaWithExtras(ArticleSchema),
                                                               withExtraColumns(goodArticles()));
                                                 writeRawTable(d + "AUTHOR.DB", schemaWithExtras(AuthorSchema),
                                                               withExtraColumns(goodAuthors()));
                                                 writeRawTable(d + "KEYWORD.DB", schemaWithExtras(KeywordSchema),
                                                               withExtraColumns(goodKeywords()));
                                             },
                                             StartUp::Clean, true, {}});

    // Values.
    cases.insert("text in integer fields",
                 {[](const QString& d) {
                      articlesFollowedBy(d, {{"seven", "Article", "", "Text ids", "two", "x", "y", "nine", "p.4", "S"},
                                             {"8", "Tip", "", "Digits as text", "2", "0", "0", "4", "12", "S"}});
                      QList<QVariantList> authors = goodAuthors();
                      authors << QVariantList{"four", "Text Id", "Bio."};
                      writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                      QList<QVariantList> keywords = goodKeywords();
                      keywords << QVariantList{"seven", "Orphan"};
                      writeRawTable(d + "KEYWORD.DB", KeywordSchema, keywords);
                  },
                  StartUp::Clean, true, {}});
    cases.insert("NULL everywhere", {[](const QString& d) {
                                         const QVariant n;
                                         articlesFollowedBy(d, {{n, n, n, n, n, n, n, n, n, n}});
                                         QList<QVariantList> authors = goodAuthors();
                                         authors << QVariantList{n, n, n};
                                         writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                                         QList<QVariantList> keywords = goodKeywords();
                                         keywords << QVariantList{n, n} << QVariantList{1, n};
                                         writeRawTable(d + "KEYWORD.DB", KeywordSchema, keywords);
                                     },
                                     StartUp::Clean, true, {}});
    cases.insert("only NULL rows", {[](const QString& d) {
                                        const QVariant n;
                                        writeRawTable(d + "ARTICLE.DB", ArticleSchema, {{n, n, n, n, n, n, n, n, n, n}});
                                        writeRawTable(d + "AUTHOR.DB", AuthorSchema, {{n, n, n}});
                                        writeRawTable(d + "KEYWORD.DB", KeywordSchema, {{n, n}});
                                    },
                                    StartUp::Clean, true, {}});
    cases.insert("negative and huge article ids",
                 {[](const QString& d) {
                      articlesFollowedBy(d, {article(-7, "Article", 4, 1, 1), article(qint64(1) << 40, "Tip", 4, 2, 2),
                                             article(-(qint64(1) << 40), "Tip", -3, 3, 0),
                                             article(std::numeric_limits<qint64>::max(), "Disk", 4, 4, 0)});
                  },
                  StartUp::Clean, true, {}});
    cases.insert("negative and huge author ids",
                 {[](const QString& d) {
                      articlesFollowedBy(d, {article(6, "Article", 4, 1, -1, 2), article(7, "Article", 4, 2, qint64(1) << 40),
                                             article(8, "Article", 4, 3, std::numeric_limits<qint64>::min())});
                      QList<QVariantList> authors = goodAuthors();
                      authors << QVariantList{-5, "Negative Id", "Bio."} << QVariantList{qint64(1) << 40, "Huge Id", ""};
                      writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                  },
                  StartUp::Clean, false, "is not in the author directory"});
    cases.insert("author id beyond AUTHOR", {[](const QString& d) {
                                                 articlesFollowedBy(d, {article(6, "Article", 4, 1, 99), article(7, "Article", 4, 2, 1, 2, 4)});
                                             },
                                             StartUp::Clean, false, "Author 99 is not in the author directory"});
    cases.insert("first article's author beyond AUTHOR",
                 {[](const QString& d) {
                      QList<QVariantList> rows = goodArticles();
                      rows[0] = article(1, "Article", 1, 1, 99);
                      writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                  },
                  StartUp::Ends, false, "ListIndexError"});
    cases.insert("AUTHOR ids with a gap",
                 {[](const QString& d) {
                      writeRawTable(d + "AUTHOR.DB", AuthorSchema,
                                    {{1, "Ann Archer", "A."}, {2, "Bo Brand", "B."}, {4, "Di Dunn", "D."}});
                      articlesFollowedBy(d, {article(6, "Article", 4, 1, 4), article(7, "Article", 4, 2, 3)});
                  },
                  StartUp::Clean, false, "Author 4 is not in the author directory"});
    cases.insert("10 MB biography", {[](const QString& d) {
                                         QList<QVariantList> authors = goodAuthors();
                                         QString sentences;
                                         while (sentences.size() < 5 * 1024 * 1024)
                                             sentences += QStringLiteral("Writes a lot. ");
                                         authors[0][2] = sentences + QString(5 * 1024 * 1024, QLatin1Char('x'));
                                         writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                                     },
                                     StartUp::Clean, true, {}});
    cases.insert("100,000-character title", {[](const QString& d) {
                                                 QList<QVariantList> rows = goodArticles();
                                                 rows[0][3] = QString(100000, QLatin1Char('T'));
                                                 rows[1][9] = QString(100000, QLatin1Char('S'));
                                                 writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                                             },
                                             StartUp::Clean, true, {}});
    cases.insert("invalid UTF-8", {[](const QString& d) {
                                       QList<QVariantList> rows = goodArticles();
                                       rows[0][3] = InvalidUtf8;
                                       rows[0][9] = InvalidUtf8;
                                       rows[1][1] = InvalidUtf8;
                                       rows[2][2] = InvalidUtf8;
                                       writeRawTable(d + "ARTICLE.DB", ArticleSchema, rows);
                                       QList<QVariantList> authors = goodAuthors();
                                       authors[0][1] = InvalidUtf8;
                                       authors[1][2] = InvalidUtf8 + ". " + InvalidUtf8;
                                       writeRawTable(d + "AUTHOR.DB", AuthorSchema, authors);
                                       QList<QVariantList> keywords = goodKeywords();
                                       keywords << QVariantList{1, InvalidUtf8} << QVariantList{2, QByteArray("\xFF")};
                                       writeRawTable(d + "KEYWORD.DB", KeywordSchema, keywords);
                                   },
                                   StartUp::Clean, true, {}});
    return cases;
}

// A program directory with a collection; the program runs in it and is torn down afterwards.
struct Program : RunningProgram {
    Program()
    {
        path = QDir(dir.path()).absolutePath() + QLatin1Char('/');
        writeGood(path);
    }
    ~Program() { stop(); }
    void start() { RunningProgram::start(path); }
    QueryDialog* dialog() const { return started.queryDlg; }

    QTemporaryDir dir;
    QString path;
};

// Runs a query with the criteria `fill` sets; the dialog's OK closes it.
void runQuery(Program& p, const std::function<void(QueryDialog*)>& fill)
{
    QueryDialog* dialog = p.dialog();
    QTimer::singleShot(0, dialog, [dialog, fill] {
        QTRY_VERIFY(dialog->isVisible());
        fill(dialog);
        dialog->findChild<QPushButton*>("OKBtn")->click();
    });
    p.child<QToolButton>("BtnQuery")->click();
    QVERIFY(!dialog->isVisible());
}

// What a user does in a short session: moves, a query by type, Clear, a keyword
// search, Clear.
void drive(Program& p)
{
    for (const char* button : {"Next", "Next", "Next", "Last", "Prior", "Prior", "First", "Next", "Last", "Next"})
        p.child<QToolButton>(button)->click();
    {
        QTabBar* tabs = p.child<QTabBar>("TabSetAuthor");
        for (int i = tabs->count() - 1; i >= 0; --i)
            tabs->setCurrentIndex(i);
    }
    runQuery(p, [](QueryDialog* dialog) {
        auto* types = dialog->findChild<QComboBox*>("ArticleType");
        types->setCurrentIndex(types->findText("Article"));
    });
    p.child<QToolButton>("Next")->click();
    p.child<QToolButton>("BtnClear")->click();
    runQuery(p, [](QueryDialog* dialog) { dialog->findChild<QLineEdit*>("KeywordSearch")->setText("a"); });
    p.child<QToolButton>("Last")->click();
    p.child<QToolButton>("BtnClear")->click();
    // The keyword list is read on the next showing when it is still empty.
    runQuery(p, [](QueryDialog* dialog) {
        auto* keyword = dialog->findChild<QComboBox*>("Keyword");
        if (keyword->count() > 0)
            keyword->setCurrentIndex(keyword->count() - 1);
    });
    p.child<QToolButton>("BtnClear")->click();
}

QString describe(const QList<BoxRequest>& boxes)
{
    QStringList lines;
    for (const BoxRequest& b : boxes)
        lines << QStringLiteral("[%1] %2").arg(b.caption, b.text.left(300));
    return lines.join(QLatin1Char('\n'));
}

void checkCase(const BadCase& c, Program& p)
{
    const auto before = snapshotTree(p.path);
    FakeMessageBoxes boxes;
    boxes.allowAny({BoxKind::Stop, BoxKind::Plain, BoxKind::Error}); // each case shows its own; checked below

    p.start();
    QVERIFY(p.started.formMain);
    const QList<BoxRequest> atStartUp = boxes.shown();
    switch (c.startUp) {
    case StartUp::Clean:
        QVERIFY2(atStartUp.isEmpty(), qPrintable(describe(atStartUp)));
        QVERIFY(!p.started.terminateRequested);
        break;
    case StartUp::Reported:
        QCOMPARE(atStartUp.size(), 1);
        QCOMPARE(atStartUp.first().kind, BoxKind::Stop);
        QVERIFY(atStartUp.first().text.endsWith(QLatin1Char('.')));
        QVERIFY(!p.started.terminateRequested);
        QVERIFY(!p.started.formMain->articleQuery()->isOpen());
        break;
    case StartUp::Ends:
        QCOMPARE(atStartUp.size(), 1);
        QCOMPARE(atStartUp.first().kind, BoxKind::Error);
        QVERIFY2(atStartUp.first().text.contains(QStringLiteral("Error: ")), qPrintable(atStartUp.first().text));
        QVERIFY(p.started.terminateRequested);
        break;
    }

    if (!p.started.terminateRequested) {
        drive(p);
        QVERIFY(p.started.formMain->isEnabled());
    }

    for (const BoxRequest& b : boxes.shown()) {
        QVERIFY2(b.kind == BoxKind::Stop || b.kind == BoxKind::Plain || b.kind == BoxKind::Error, qPrintable(b.text));
        QVERIFY2(!b.text.trimmed().isEmpty(), "a message says what went wrong");
    }
    if (c.quiet)
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(describe(boxes.shown())));
    if (!c.mentioned.isEmpty()) {
        bool found = false;
        for (const BoxRequest& b : boxes.shown())
            found = found || b.text.contains(c.mentioned);
        QVERIFY2(found, qPrintable(QStringLiteral("no message names \"%1\":\n%2").arg(c.mentioned, describe(boxes.shown()))));
    }
    QCOMPARE(snapshotTree(p.path), before);
}

} // namespace

class TestBadCollections : public QObject {
    Q_OBJECT

private slots:
    void badCollection_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : badCases().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void badCollection()
    {
        QFETCH(QString, name);
        const BadCase c = badCases().value(name);
        Program p;
        c.make(p.path);
        checkCase(c, p);
    }

    // A biography of 10 MB is cut before it is split and shown; a short one is whole.
    void hugeBiographyIsCut()
    {
        QPlainTextEdit memo;
        QByteArray bio;
        while (bio.size() < 5 * 1024 * 1024)
            bio += "Writes a lot. \xC3\xA9t\xC3\xA9. ";
        bio += QByteArray(5 * 1024 * 1024, 'x');
        fillBiographyBox(&memo, bio);
        const QString shown = memo.toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("Writes a lot.\n\u00E9t\u00E9.\nWrites a lot.")));
        QVERIFY2(shown.size() <= 64 * 1024, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.size() > 50 * 1024);
        QVERIFY(!shown.contains(QChar::ReplacementCharacter));

        const QByteArray ordinary = QByteArray(2000, 'y');
        fillBiographyBox(&memo, ordinary);
        QCOMPARE(memo.toPlainText().remove(QLatin1Char('\n')).size(), 2000);
    }

    // With ids 1, 2 and 4 the third place holds author 4: author 3 is an error,
    // never the name of another author.
    void authorIdsWithAGapNeverShowAnotherAuthor()
    {
        Program p;
        writeRawTable(p.path + "AUTHOR.DB", AuthorSchema, {{1, "Ann Archer", "A."}, {2, "Bo Brand", "B."}, {4, "Di Dunn", "D."}});
        articlesFollowedBy(p.path, {article(6, "Article", 4, 1, 3)});
        FakeMessageBoxes boxes;
        p.start();
        QCOMPARE(boxes.count(), 0);
        boxes.expect(BoxKind::Stop, "Author 3 is not in the author directory");
        p.child<QToolButton>("Last")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Stop);
        QVERIFY2(boxes.last().text.startsWith("Author 3 is not in the author directory"), qPrintable(boxes.last().text));
        QVERIFY(p.child<QTabBar>("TabSetAuthor")->tabText(0) != QStringLiteral("Di Dunn"));
        QVERIFY(p.child<QLineEdit>("EditAuthorName")->text() != QStringLiteral("Di Dunn"));
    }

    // A table page in the middle of ARTICLE is damaged, the first rows still
    // read. Start-up either fails on it as a whole (when counting reads every
    // row) or works; then the failure arrives in the middle of a scan: each move
    // onto the damage is reported and leaves the window on its row, a query over
    // the whole table fails with the plain box, and Clear brings the list back.
    void damagedArticlePageInTheMiddle()
    {
        Program p;
        QList<QVariantList> rows;
        for (int i = 1; i <= 400; ++i)
            rows << QVariantList{i, i % 7 == 0 ? "Tip" : "Article", "", QStringLiteral("Title %1").arg(i), 1 + i % 3, 0, 0,
                                 1 + i / 100, i % 100, QString(600, QLatin1Char('s'))};
        writeRawTable(p.path + "ARTICLE.DB", ArticleSchema, rows, {ArticleIndex});
        QVERIFY(damageMiddleTablePage(p.path + "ARTICLE.DB") > 0);
        QVERIFY(fullScanFailsButFirstRowsRead(p.path + "ARTICLE.DB", "ARTICLE"));

        const auto before = snapshotTree(p.path);
        FakeMessageBoxes boxes;
        boxes.allowAny({BoxKind::Stop, BoxKind::Plain, BoxKind::Error}); // where the damage is met varies; checked below
        p.start();
        if (p.started.terminateRequested) {
            qInfo("start-up read the damaged page and ended");
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().kind, BoxKind::Error);
            QVERIFY2(boxes.last().text.startsWith("DatabaseError: ") && boxes.last().text.contains("damaged"),
                     qPrintable(boxes.last().text));
            QCOMPARE(snapshotTree(p.path), before);
            return;
        }
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(describe(boxes.shown())));
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QStringLiteral("Title 1"));

        for (int i = 0; i < 400 && boxes.shown().isEmpty(); ++i)
            p.child<QToolButton>("Next")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Stop);
        const QString shown = p.child<QLineEdit>("EditTitle")->text();
        const QString status = p.child<QLabel>("StatusLabel")->text();
        p.child<QToolButton>("Next")->click();
        // Never another row's data after the failure: the same report again.
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text() + " " + p.child<QLabel>("StatusLabel")->text(), shown + " " + status);
        QCOMPARE(boxes.count(), 2);
        p.child<QToolButton>("Last")->click();
        p.child<QToolButton>("First")->click();
        QCOMPARE(p.child<QLineEdit>("EditTitle")->text(), QStringLiteral("Title 1"));

        const int shownBefore = boxes.count();
        runQuery(p, [](QueryDialog* dialog) {
            auto* types = dialog->findChild<QComboBox*>("ArticleType");
            types->setCurrentIndex(types->findText("Tip"));
        });
        QCOMPARE(boxes.count(), shownBefore + 1);
        QCOMPARE(boxes.last().kind, BoxKind::Plain);
        QVERIFY2(boxes.last().text.startsWith("DatabaseError: "), qPrintable(boxes.last().text));
        QVERIFY(!p.started.formMain->articleQuery()->isOpen());

        p.child<QToolButton>("BtnClear")->click();
        QVERIFY(p.started.formMain->articleQuery()->isOpen());
        QCOMPARE(p.child<QLabel>("StatusLabel")->text(), QStringLiteral("Article 1/400"));
        for (const BoxRequest& b : boxes.shown())
            QVERIFY2(b.text.contains("damaged"), qPrintable(b.text));
        QCOMPARE(snapshotTree(p.path), before);
    }

    // One long keyword in the middle of a large KEYWORD table has lost the rest
    // of its text: the table opens and its first rows read, so start-up works;
    // the failure arrives in the middle of a scan, is reported, and the program
    // goes on with what it read before it.
    void damagedRowInTheMiddle()
    {
        Program p;
        QList<QVariantList> rows;
        for (int i = 0; i < 20000; ++i)
            rows << QVariantList{i == 10000 ? 3 : 100 + i,
                                 i == 10000 ? QString(20000, QLatin1Char('#')) : QStringLiteral("Keyword %1").arg(i, 5, 10, QLatin1Char('0'))};
        rows.prepend({1, "Arrays"});
        writeRawTable(p.path + "KEYWORD.DB", KeywordSchema, rows, {R"(CREATE INDEX KEYWORD_ARTICLE ON KEYWORD ("Article ID"))"});
        QVERIFY(damageOverflowChain(p.path + "KEYWORD.DB", '#') > 0);
        QVERIFY(fullScanFailsButFirstRowsRead(p.path + "KEYWORD.DB", "KEYWORD"));

        const auto before = snapshotTree(p.path);
        FakeMessageBoxes boxes;
        p.start();
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(describe(boxes.shown())));
        QCOMPARE(p.child<QLabel>("StatusLabel")->text(), QStringLiteral("Article 1/5"));
        boxes.expect(BoxKind::Stop);

        // Article 3's keywords cannot be read: the default report, then the program goes on.
        p.child<QToolButton>("Next")->click();
        p.child<QToolButton>("Next")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Stop);
        QVERIFY2(boxes.last().text.contains("damaged"), qPrintable(boxes.last().text));
        p.child<QToolButton>("Next")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(p.child<QLabel>("StatusLabel")->text(), QStringLiteral("Article 4/5"));

        // The keyword list stops at the damaged row, is shown with what was read, and is not read again.
        auto* keyword = p.dialog()->findChild<QComboBox*>("Keyword");
        boxes.expect(BoxKind::Stop);
        boxes.expect(BoxKind::Plain, "DatabaseError: ");
        runQuery(p, [](QueryDialog* dialog) { dialog->findChild<QLineEdit*>("KeywordSearch")->setText("KEY"); });
        QCOMPARE(keyword->count(), 10001);
        QCOMPARE(boxes.shown()[1].kind, BoxKind::Stop);
        // The search scans the whole table: the plain box, and the article query stays closed.
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.last().kind, BoxKind::Plain);
        QVERIFY2(boxes.last().text.startsWith("DatabaseError: "), qPrintable(boxes.last().text));
        QVERIFY(!p.started.formMain->articleQuery()->isOpen());
        boxes.expect(BoxKind::Plain, "DatabaseError: ");
        runQuery(p, [](QueryDialog*) {});
        QCOMPARE(keyword->count(), 10001);
        p.child<QToolButton>("BtnClear")->click();
        QVERIFY(p.started.formMain->articleQuery()->isOpen());
        QCOMPARE(p.child<QLabel>("StatusLabel")->text(), QStringLiteral("Article 1/5"));
        for (const BoxRequest& b : boxes.shown())
            QVERIFY2(b.text.contains("damaged"), qPrintable(b.text));
        QCOMPARE(snapshotTree(p.path), before);
    }

    // As root every file is readable, so the case runs in a child process as
    // the user nobody; a child that is not root runs it itself.
    void unreadableTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("startUp");
        QTest::newRow("ARTICLE") << "ARTICLE" << int(StartUp::Ends);
        QTest::newRow("AUTHOR") << "AUTHOR" << int(StartUp::Reported);
        QTest::newRow("KEYWORD") << "KEYWORD" << int(StartUp::Ends);
    }
    void unreadableTable()
    {
        QFETCH(QString, table);
        QFETCH(int, startUp);
        const BadCase c{{}, StartUp(startUp), false, "cannot be opened"};
        if (isChildTest()) {
            Program p;
            // Only the directory given by the parent is used: the one made here stays good.
            p.path = childValue("VANTRY_BAD_DIR");
            checkCase(c, p);
            return;
        }
        Program p;
        QFile::setPermissions(p.path + table + ".DB", {});
        if (::geteuid() != 0) {
            checkCase(c, p);
            return;
        }
        openForOtherUsers(p.path);
        const auto before = snapshotTree(p.path);
        QProcessEnvironment env;
        env.insert("VANTRY_BAD_DIR", p.path);
        QString output;
        const int code = runChildTest("unreadableTable:" + table, env, true, &output);
        if (code == -1 && output.contains("setpriv"))
            QSKIP("running as root and setpriv cannot switch to another user here");
        QVERIFY2(code == 0, qPrintable(output));
        QCOMPARE(snapshotTree(p.path), before);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    boundEveryTestFunction(120000);
    TestBadCollections test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_bad_collections.moc"
