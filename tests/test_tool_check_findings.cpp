// `check` through the built tool: what it says about a collection's settings,
// leftovers of interrupted work, and entries a disc cannot carry as they are.
#include "BuiltTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry::testing;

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
        ini.replace("PdfFiles=PDF/", "PdfFiles=" + written.toUtf8());
        write(dir.filePath("vantrycd.ini"), ini);
        const ToolRun run = runBuiltTool({"check", dir.path()});
        QCOMPARE(run.status, 1);
        const QString expected = message.arg(QDir::cleanPath(dir.path() + "/../elsewhere"));
        QVERIFY2(run.out.contains(expected), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(ToolCheckFindingsTest)
#include "test_tool_check_findings.moc"
