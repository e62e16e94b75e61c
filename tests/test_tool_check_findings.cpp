// `check` through the built tool: what it says about a collection's settings,
// leftovers of interrupted work, and entries a disc cannot carry as they are.
#include "BuiltTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry::testing;

// Spoils a fresh demo collection in one way per test and runs `check` on it: the PdfFiles line of
// vantrycd.ini is pointed outside the directory, or ARTICLE.DB is first made to fail on reading
// and then overwritten. Exit status 1 and the wording on standard output are what count. Each test
// makes its own collection, so they share no state.
class ToolCheckFindingsTest : public QObject {
    Q_OBJECT

private slots:
    void settingsPlaceOutside_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("absolute") << "/nowhere/PDF/" << "PdfFiles=/nowhere/PDF/: write it relative to the collection's directory";
        QTest::newRow("relative, climbing out")
            << "../elsewhere/" << "PdfFiles=../elsewhere/ leads to %1, outside the collection's directory: move it inside";
    }

    void settingsPlaceOutside()
    {
        QFETCH(QString, written);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(runBuiltTool({"demo", dir.path()}).status, 0);
        QByteArray ini = readAll(dir.filePath("vantrycd.ini"));
        // QByteArray::replace does nothing if the text is absent, so the demo's ini has to hold
        // exactly PdfFiles=PDF/ for the row's path to get in.
        ini.replace("PdfFiles=PDF/", "PdfFiles=" + written.toUtf8());
        write(dir.filePath("vantrycd.ini"), ini);
        const ToolRun run = runBuiltTool({"check", dir.path()});
        QCOMPARE(run.status, 1);
        // The climbing row's %1 becomes the cleaned path: for a collection in /tmp/a it is
        // /tmp/elsewhere.
        const QString expected = message.arg(QDir::cleanPath(dir.path() + "/../elsewhere"));
        QVERIFY2(run.out.contains(expected), qPrintable(run.out));
    }

    // A disc that gives an input/output error is unreadable, not a damaged file;
    // a file whose pages are overwritten is damaged.
    void unreadableIsNotDamaged()
    {
        QTemporaryDir dir;
        QCOMPARE(runBuiltTool({"demo", dir.path()}).status, 0);
        ToolOptions unreadable;
        unreadable.environment = {"LD_PRELOAD=" + qEnvironmentVariable("VANTRY_FAULT_SHIM"),
                                  "VANTRY_FAULT_READ=" + dir.filePath("ARTICLE.DB"), "ASAN_OPTIONS=verify_asan_link_order=0"};
        const ToolRun run = runBuiltTool({"check", dir.path()}, unreadable);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.contains(dir.filePath("ARTICLE.DB") + " cannot be read (an input/output error"), qPrintable(run.out));
        QVERIFY2(!run.out.contains("the database file is damaged"), qPrintable(run.out));

        QFile table(dir.filePath("ARTICLE.DB"));
        QVERIFY(table.open(QIODevice::ReadWrite));
        // The first 4096 bytes and a short tail stay as they are; in a table of 12288 bytes the
        // blocks at 4096 and 8192 are overwritten.
        for (qint64 at = 4096; at + 4096 <= table.size(); at += 4096) {
            table.seek(at);
            table.write(QByteArray(4096, '\xee'));
        }
        table.close();
        const ToolRun damaged = runBuiltTool({"check", dir.path()});
        QCOMPARE(damaged.status, 1);
        QVERIFY2(damaged.out.contains("the database file is damaged") && !damaged.out.contains("cannot be read"), qPrintable(damaged.out));
    }
};

QTEST_GUILESS_MAIN(ToolCheckFindingsTest)
#include "test_tool_check_findings.moc"
