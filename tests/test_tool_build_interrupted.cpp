// `build` failed or killed at each step, through the built tool with a fault
// preloaded at a chosen rename: the collection holds the old set of tables or
// the new one, never a mix the program shows as a whole one; what a kill -9
// left is reported by check and removed by the next build; SIGTERM leaves
// nothing behind.
#include "BuiltTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace vantry::testing;

namespace {

const QByteArray ArticleHeader =
    "Article ID,Article Type,Directory,Title,Author 1,Author 2,Author 3,Issue #,Page Number,Summary\n";

enum class Left { OldSet, NewSet, Mixed };

QString faultEnvironment(const QString& fault) { return "VANTRY_FAULT_RENAME=" + fault; }

} // namespace

class ToolBuildInterruptedTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString csv(const QString& name) const { return work_.filePath(name); }

    QStringList buildArguments(const QString& articles, const QString& dir) const
    {
        return {"build", "--articles", csv(articles), "--authors", csv("authors.csv"), "--keywords", csv("keywords.csv"), dir};
    }

    ToolRun buildWithFault(const QString& articles, const QString& dir, const QString& fault) const
    {
        ToolOptions options;
        // The sanitizers' runtime need not come first for a plain preload of this size.
        options.environment = {"LD_PRELOAD=" + qEnvironmentVariable("VANTRY_FAULT_SHIM"), faultEnvironment(fault),
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        return runBuiltTool(buildArguments(articles, dir), options);
    }

    // The article count the tool's query reads, or the error it gives.
    static QString articlesIn(const QString& dir)
    {
        const ToolRun run = runBuiltTool({"query", dir});
        if (run.status != 0)
            return run.err.trimmed();
        static const QRegularExpression count(QStringLiteral("(\\d+) articles?\\n$"));
        return count.match(run.out).captured(1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        QVERIFY2(!qEnvironmentVariable("VANTRY_FAULT_SHIM").isEmpty(), "VANTRY_FAULT_SHIM is not set (run through ctest)");
        write(csv("old.csv"), ArticleHeader + "1,Tip,,One,1,0,0,1,4,s\n");
        write(csv("new.csv"), ArticleHeader + "1,Tip,,One,1,0,0,1,4,s\n2,Tip,,Two,1,0,0,1,5,s\n");
        write(csv("authors.csv"), "AUTHOR ID,NAME,Bio & E-mail address\n1,Ann,\n");
        write(csv("keywords.csv"), "Article ID,Keyword\n1,Grid\n");
    }

    void faultAtEachStep_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");  // the build's exit status, or -signal
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("staging"); // a staging directory is left for the next build
        // Inside the staging directory: a table's own rename from its part file.
        QTest::newRow("kill -9 while the tables are written") << "/AUTHOR.DB:kill" << -SIGKILL << int(Left::OldSet) << true;
        QTest::newRow("SIGTERM while the tables are written") << "/AUTHOR.DB:term" << -SIGTERM << int(Left::OldSet) << false;
        // Into the collection's directory.
        QTest::newRow("kill -9 before the first rename") << "out/ARTICLE.DB:kill" << -SIGKILL << int(Left::OldSet) << true;
        QTest::newRow("kill -9 after the first rename") << "out/ARTICLE.DB:kill-after" << -SIGKILL << int(Left::Mixed) << true;
        QTest::newRow("kill -9 after the second rename") << "out/AUTHOR.DB:kill-after" << -SIGKILL << int(Left::Mixed) << true;
        QTest::newRow("kill -9 after the third rename") << "out/KEYWORD.DB:kill-after" << -SIGKILL << int(Left::NewSet) << true;
        QTest::newRow("SIGTERM between the renames") << "out/AUTHOR.DB:term" << -SIGTERM << int(Left::NewSet) << false;
        QTest::newRow("EIO at the second rename") << "out/AUTHOR.DB:eio" << 1 << int(Left::OldSet) << false;
        QTest::newRow("EIO at the third rename") << "out/KEYWORD.DB:eio" << 1 << int(Left::OldSet) << false;
    }

    void faultAtEachStep()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(int, left);
        QFETCH(bool, staging);
        QTemporaryDir top;
        const QString out = QDir(top.path()).filePath("out");
        QCOMPARE(runBuiltTool(buildArguments("old.csv", out)).status, 0);
        QCOMPARE(articlesIn(out), QStringLiteral("1"));

        const ToolRun run = buildWithFault("new.csv", out, fault);
        QCOMPARE(run.signal ? -run.signal : run.status, status);
        if (status == 1)
            QVERIFY2(run.err.contains("Input/output error; the tables in " + QDir::toNativeSeparators(out) + " are left as they were"),
                     qPrintable(run.err));

        const QStringList stagingLeft = QDir(out).entryList({".vantry-build-*"}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(stagingLeft.size(), staging ? 1 : 0);
        const ToolRun check = runBuiltTool({"check", "--json", out});
        QCOMPARE(check.status, left == int(Left::Mixed) || staging ? 1 : 0);
        QCOMPARE(check.out.contains("\"mixed-build\": 1"), left == int(Left::Mixed));
        QCOMPARE(check.out.contains("\"leftover-part\": 1"), staging);
        // A mixed set is one finding, not its rows' disagreements by the hundred.
        if (left == int(Left::Mixed))
            QVERIFY2(check.out.contains("\"total\": " + QString::number(staging ? 2 : 1)), qPrintable(check.out));
        const QString seen = articlesIn(out);
        if (left == int(Left::Mixed))
            QVERIFY2(seen.contains("do not belong together") && seen.contains("build the collection again"), qPrintable(seen));
        else
            QCOMPARE(seen, left == int(Left::OldSet) ? QStringLiteral("1") : QStringLiteral("2"));

        // The next build removes what the kill left and puts the new set in place.
        QCOMPARE(runBuiltTool(buildArguments("new.csv", out)).status, 0);
        QCOMPARE(treeOf(out), (QStringList{"ARTICLE.DB", "AUTHOR.DB", "KEYWORD.DB"}));
        QCOMPARE(articlesIn(out), QStringLiteral("2"));
        QCOMPARE(runBuiltTool({"check", out}).status, 0);
    }

    // A table that cannot be replaced (a directory of that name): nothing of the new set stays.
    void tableThatCannotBeReplaced()
    {
        QTemporaryDir top;
        const QString out = QDir(top.path()).filePath("out");
        QCOMPARE(runBuiltTool(buildArguments("old.csv", out)).status, 0);
        QVERIFY(QFile::remove(QDir(out).filePath("AUTHOR.DB")));
        QVERIFY(QDir().mkpath(QDir(out).filePath("AUTHOR.DB/inside")));
        const QByteArray before = readAll(QDir(out).filePath("ARTICLE.DB"));
        const ToolRun run = runBuiltTool(buildArguments("new.csv", out));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("AUTHOR.DB: Is a directory"), qPrintable(run.err));
        QCOMPARE(readAll(QDir(out).filePath("ARTICLE.DB")), before);
        QCOMPARE(treeOf(out), (QStringList{"ARTICLE.DB", "AUTHOR.DB", "AUTHOR.DB/inside", "KEYWORD.DB"}));
    }

    // A build still running holds its staging directory: another build leaves it alone.
    void runningBuildsStagingIsKept()
    {
        QTemporaryDir top;
        const QString out = QDir(top.path()).filePath("out");
        QCOMPARE(runBuiltTool(buildArguments("old.csv", out)).status, 0);
        const QString held = QDir(out).filePath(".vantry-build-held");
        QVERIFY(QDir().mkdir(held));
        QProcess holder; // holds the lock as a running build does, in the one process that ends with kill()
        holder.start("bash", {"-c", "exec 9<\"$0\" && flock 9 && exec sleep 600", held});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute("flock", {"-n", held, "true"}) == 1, 10000);
        QCOMPARE(runBuiltTool(buildArguments("new.csv", out)).status, 0);
        QVERIFY(QFileInfo(held).isDir());
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(runBuiltTool(buildArguments("new.csv", out)).status, 0);
        QVERIFY(!QFileInfo::exists(held));
    }
};

QTEST_GUILESS_MAIN(ToolBuildInterruptedTest)
#include "test_tool_build_interrupted.moc"
