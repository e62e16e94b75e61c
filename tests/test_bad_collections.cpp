// Damaged and malformed collections: the program reports what is wrong, keeps
// running where it can, never crashes or hangs, and leaves every file as it was.
#include "BadCaseTable.h"
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "widgets/SplashWindow.h"
#include "app/Startup.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "data/AuthorDirectory.h"
#include "data/Query.h"
#include "widgets/ProgramCursor.h"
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

// A program directory with a collection; the program runs in it and is torn down afterwards.
struct Program : RunningProgram {
    Program()
    {
        path = QDir(dir.path()).absolutePath() + QLatin1Char('/');
        writeGood(path);
    }
    ~Program() { stop(); }
    void start() { RunningProgram::start(path); }
    QueryDialog* dialog() const { return started.queryDialog; }

    QTemporaryDir dir;
    QString path;
};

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

void checkCase(const BadCase& c, Program& p)
{
    const auto before = snapshotTree(p.path);
    FakeMessageBoxes boxes;
    boxes.allowAny({BoxKind::Stop, BoxKind::Plain, BoxKind::Error}); // each case shows its own; checked below

    p.start();
    const QList<BoxRequest> atStartUp = boxes.shown();
    switch (c.startUp) {
    case StartUp::Clean:
        QVERIFY2(atStartUp.isEmpty(), qPrintable(describe(atStartUp)));
        QVERIFY(!p.started.failed());
        break;
    case StartUp::Reported:
        QCOMPARE(atStartUp.size(), 1);
        QCOMPARE(atStartUp.first().kind, BoxKind::Stop);
        QVERIFY(atStartUp.first().text.endsWith(QLatin1Char('.')));
        QVERIFY(!p.started.failed());
        QVERIFY(!p.started.mainWindow->articleQuery()->isOpen());
        break;
    case StartUp::Ends:
        QCOMPARE(atStartUp.size(), 1);
        QCOMPARE(atStartUp.first().kind, BoxKind::Error);
        QVERIFY2(atStartUp.first().text.contains(QStringLiteral("Error: ")), qPrintable(atStartUp.first().text));
        QVERIFY(p.started.failed()); // no window at all
        QVERIFY(!p.started.queryDialog);
        break;
    }

    if (!p.started.failed()) {
        drive(p);
        QVERIFY(p.started.mainWindow->isEnabled());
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
        if (p.started.failed()) {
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
        QVERIFY(!p.started.mainWindow->articleQuery()->isOpen());

        p.child<QToolButton>("BtnClear")->click();
        QVERIFY(p.started.mainWindow->articleQuery()->isOpen());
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
        QVERIFY(!p.started.mainWindow->articleQuery()->isOpen());
        boxes.expect(BoxKind::Plain, "DatabaseError: ");
        runQuery(p, [](QueryDialog*) {});
        QCOMPARE(keyword->count(), 10001);
        p.child<QToolButton>("BtnClear")->click();
        QVERIFY(p.started.mainWindow->articleQuery()->isOpen());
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
