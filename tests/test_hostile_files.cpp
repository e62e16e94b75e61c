// Collections and files that are valid but hostile: each case runs in a child
// process within a time limit, and afterwards every file of the collection is
// byte for byte as it was, nothing appeared beside the tables, and nothing was
// written to the temporary directory. The child checks the message the reader sees.
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "HostileCollections.h"
#include "RunningProgram.h"
#include "TestFiles.h"
#include "browser/MainWindow.h"
#include "collection/DemoCollection.h"
#include "core/Limits.h"
#include "data/Query.h"
#include "platform/Error.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace vantry;
using namespace vantry::testing;

namespace {

// What the reader does with the collection.
enum class Action {
    StartUp,       // starts the program and pages through the articles
    KeywordSearch, // pastes a long text into the keyword search box and runs the query
    Statement,     // the article query runs `sql` (the bounds of every statement)
};

struct HostileCase {
    std::function<void(const QString& dir)> make; // on a good collection
    Action action = Action::StartUp;
    int timeLimitMs = 30000;
    QString message; // a message the reader sees holds one of its |-separated parts; empty: none at all
    QByteArray sql = {};
};

const QByteArray ArticleColumns = R"(i AS "Article ID", 'Article' AS "Article Type", '' AS "Directory", 'T' AS "Title",)"
                                  R"( 1 AS "Author 1", 0 AS "Author 2", 0 AS "Author 3", i AS "Issue #",)"
                                  R"( 1 AS "Page Number", '' AS "Summary")";
const QByteArray Endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";

QMap<QString, HostileCase> hostileCases()
{
    QMap<QString, HostileCase> cases;
    // Sorting an endless recursion grew the engine's sort file in the temporary directory.
    cases.insert("ARTICLE is an endless sorted view",
                 {[](const QString& d) {
                      writeView(d + "ARTICLE.DB", "ARTICLE", Endless + "SELECT " + ArticleColumns + " FROM n ORDER BY i DESC");
                  },
                  Action::StartUp, 30000, "ARTICLE.DB): the file holds a view named ARTICLE, not a stored table"});
    cases.insert("AUTHOR is an endless view",
                 {[](const QString& d) {
                      writeView(d + "AUTHOR.DB", "AUTHOR",
                                Endless + R"(SELECT i AS "AUTHOR ID", 'Name' AS "NAME", 'Bio' AS "Bio & E-mail address" FROM n)");
                  },
                  Action::StartUp, 30000, "AUTHOR.DB): the file holds a view named AUTHOR"});
    cases.insert("KEYWORD is a virtual table",
                 {[](const QString& d) { writeVirtualTable(d + "KEYWORD.DB", "KEYWORD", "ArticleId, Word"); },
                  Action::StartUp, 30000, "KEYWORD.DB): the file holds a virtual table named KEYWORD"});
    cases.insert("AUTHOR computes a 900 MB name for every row",
                 {[](const QString& d) {
                      QFile::remove(d + "AUTHOR.DB");
                      execOnFile(d + "AUTHOR.DB", R"(CREATE TABLE AUTHOR ("AUTHOR ID" INTEGER, "Bio & E-mail address" TEXT,)"
                                                  R"( "NAME" TEXT GENERATED ALWAYS AS (printf('%.*c', 900000000, 'x')) VIRTUAL);)"
                                                  R"(INSERT INTO AUTHOR ("AUTHOR ID") VALUES (1), (2), (3))");
                  },
                  Action::StartUp, 30000, "the table computes its field \"NAME\" each time it is read"});
    cases.insert("ARTICLE in WAL mode, its log gone",
                 {[](const QString& d) { makeWalMode(d + "ARTICLE.DB", false); }, Action::StartUp, 30000, {}});
    cases.insert("ARTICLE in WAL mode with changes in its log",
                 {[](const QString& d) {
                      makeWalMode(d + "ARTICLE.DB", true, R"(UPDATE ARTICLE SET "Title" = 'Changed')");
                  },
                  Action::StartUp, 30000, "ARTICLE.DB-wal beside it holds changes that are not yet in the table file"});
    cases.insert("KEYWORD with a hot rollback journal",
                 {[](const QString& d) {
                      // Large enough that the change reaches the file before it ends.
                      QVERIFY(leaveHotJournal(d + "KEYWORD.DB", "INSERT INTO KEYWORD SELECT i, printf('%.200c', 'k') FROM ("
                                                                + Endless + "SELECT i FROM n LIMIT 5000)"));
                  },
                  Action::StartUp, 30000, "KEYWORD.DB-journal beside it holds a change that was never finished"});

    // A search text of 10,000 characters over a long keyword took 13.8 s.
    cases.insert("10,000-character search over a long keyword",
                 {[](const QString& d) {
                      execOnFile(d + "KEYWORD.DB", "INSERT INTO KEYWORD VALUES (1, printf('%.*c', 20000, 'A'))");
                  },
                  Action::KeywordSearch, 30000, {}});

    // The bounds themselves, through the article query.
    cases.insert("statement recursing without end",
                 {{}, Action::Statement, 60000, "far more than any collection needs",
                  "SELECT * FROM (" + Endless + "SELECT i FROM n) ORDER BY i DESC"});
    cases.insert("statement sorting rows beyond the memory bound",
                 {{}, Action::Statement, 60000, "of memory the tables may use|far more than any collection needs",
                  "SELECT * FROM (" + Endless + "SELECT i, printf('%.2000c', 'x') AS pad FROM n) ORDER BY i DESC"});
    cases.insert("statement building a value beyond the length bound",
                 {{}, Action::Statement, 30000, "a value is longer than 64 MB",
                  "SELECT zeroblob(100000000) AS big FROM ARTICLE"});

    // A 64 MB sparse settings file: read once, up to the bound.
    cases.insert("sparse 64 MB settings file",
                 {[](const QString& d) {
                      write(d + "vantrycd.ini", "[Vantry]\r\nLastIssue=30\r\n");
                      QFile ini(d + "vantrycd.ini");
                      QVERIFY(ini.open(QIODevice::ReadWrite));
                      QVERIFY(ini.resize(64 * 1024 * 1024));
                  },
                  Action::StartUp, 30000, {}});
    return cases;
}

bool seen(const QStringList& texts, const QString& wanted)
{
    for (const QString& part : wanted.split(QLatin1Char('|')))
        for (const QString& text : texts)
            if (text.contains(part))
                return true;
    return false;
}

// The case itself, in the child.
void runCase(const HostileCase& c, const QString& dir)
{
    QStringList messages;
    if (c.action == Action::Statement) {
        Query query;
        query.setDatabaseDir(dir);
        query.setSql({QString::fromUtf8(c.sql)});
        try {
            query.open();
            for (query.first(); !query.eof(); query.next()) {
            }
        } catch (const Error& e) {
            messages << e.text();
        }
        QVERIFY2(c.message.isEmpty() ? messages.isEmpty() : seen(messages, c.message), qPrintable(messages.join('\n')));
        return;
    }
    FakeMessageBoxes boxes;
    boxes.allowAny({BoxKind::Stop, BoxKind::Plain, BoxKind::Error}); // each case shows its own; checked below
    RunningProgram p;
    p.start(dir);
    if (!p.started.failed() && p.started.mainWindow->articleQuery()->isOpen()) {
        for (const char* button : {"Next", "Next", "Last", "First"})
            p.child<QToolButton>(button)->click();
        if (c.action == Action::KeywordSearch) {
            QApplication::clipboard()->setText(QString(10000, QLatin1Char('A')));
            runQuery(p, [](QueryDialog* dialog) {
                auto* search = dialog->findChild<QLineEdit*>("KeywordSearch");
                search->setFocus();
                QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(search->text(), QString(limits::SearchTextLength, QLatin1Char('A')));
            });
        }
    }
    if (QFileInfo::exists(dir + "vantrycd.ini") && p.started.mainWindow)
        QCOMPARE(p.started.mainWindow->settings().lastIssue, 30);
    for (const BoxRequest& b : boxes.shown())
        messages << b.text;
    if (c.message.isEmpty())
        QVERIFY2(messages.isEmpty(), qPrintable(describe(boxes.shown())));
    else
        QVERIFY2(seen(messages, c.message), qPrintable("no message says \"" + c.message + "\":\n" + describe(boxes.shown())));
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void hostileCase_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : hostileCases().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void hostileCase()
    {
        QFETCH(QString, name);
        const HostileCase c = hostileCases().value(name);
        if (isChildTest())
            return runCase(c, childValue("VANTRY_HOSTILE_DIR"));

        QTemporaryDir collection;
        const QString dir = QDir(collection.path()).absolutePath() + QLatin1Char('/');
        writeCollection(dir, demoCollectionData());
        if (c.make)
            c.make(dir);
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir temp;
        const auto before = snapshotTree(dir);
        QProcessEnvironment env;
        env.insert("VANTRY_HOSTILE_DIR", dir);
        // The engine's temporary files go where these point.
        env.insert("TMPDIR", temp.path());
        env.insert("SQLITE_TMPDIR", temp.path());
        QString output;
        // A slower build (the sanitizers) stretches the limit; it only tells a hang from work.
        const int timeLimitMs = c.timeLimitMs * std::max(1, qEnvironmentVariableIntValue("VANTRY_TIME_SCALE"));
        const int code = runChildTest("hostileCase:" + name, env, false, &output, timeLimitMs);
        QVERIFY2(code != -1, qPrintable(QStringLiteral("not done within %1 s:\n").arg(timeLimitMs / 1000) + output));
        QVERIFY2(code == 0, qPrintable(output));
        QCOMPARE(snapshotTree(dir), before);
        // Qt keeps its runtime directory there when the session has none.
        const QStringList written = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(written.filter(QRegularExpression("^(?!runtime-)")), QStringList());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    boundEveryTestFunction(600000);
    TestHostileFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hostile_files.moc"
