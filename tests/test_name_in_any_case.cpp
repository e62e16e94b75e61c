// Names on a disc found in any letter case: the settings file, the leftover
// directory, the article documents and the companion-disk directories.
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "TestFiles.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "core/DocumentName.h"
#include "core/NameInAnyCase.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

// Works on real directories inside one temporary directory, and needs a file system that tells
// letter cases apart: Grids and GRIDS must be able to stand side by side.
class TestNameInAnyCase : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // A trailing slash in the argument survives, which the rows ending in a slash rely on.
    QString at(const QString& relative) const { return dir_.path() + '/' + relative; }

private slots:
    // Qt Test runs this before each test function and each data row, so no file written by one
    // case is seen by the next. The wipe takes the temporary directory itself too; the first
    // mkpath brings it back.
    void init()
    {
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(at("disks/issue07/grids")));
        QVERIFY(QDir().mkpath(at("DISKS2/ISSUE07/GRIDS")));
        QVERIFY(QDir().mkpath(at("both/Grids")));
        QVERIFY(QDir().mkpath(at("both/GRIDS")));
        QVERIFY(QDir().mkpath(at("pdf")));
        write(at("pdf/0007.pdf"), "%PDF");
    }

    void pathsAsOnDisk_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found");
        QTest::newRow("all small letters") << "disks/ISSUE07/GRIDS/" << "disks/issue07/grids/";
        QTest::newRow("all capitals") << "DISKS2/issue07/Grids" << "DISKS2/ISSUE07/GRIDS";
        QTest::newRow("a document") << "pdf/0007.PDF" << "pdf/0007.pdf";
        QTest::newRow("exact spelling first") << "both/GRIDS" << "both/GRIDS";
        // Neither directory is spelled grids, so the order decides: capital R sorts before small
        // r, which puts GRIDS ahead of Grids.
        QTest::newRow("else the first in sorted order") << "both/grids" << "both/GRIDS";
        // ISSUE07 is still corrected to issue07. MISSING matches nothing, so from there on the
        // text, with its closing slash, is returned unchanged.
        QTest::newRow("missing: the rest as given") << "disks/ISSUE07/MISSING/Sub/" << "disks/issue07/MISSING/Sub/";
        QTest::newRow("missing at once") << "NOWHERE/ISSUE07" << "NOWHERE/ISSUE07";
    }

    void pathsAsOnDisk()
    {
        QFETCH(QString, asked);
        QFETCH(QString, found);
        QCOMPARE(pathInAnyCase(at(asked)), at(found));
    }

    void settingsFileInCapitals()
    {
        write(at("VANTRYCD.INI"), "[Vantry]\nLastIssue=30\nPdfFiles=/x/\n");
        QVERIFY(settingsFilePresent(dir_.path() + '/'));
        const Settings settings = readSettings(dir_.path() + '/');
        QCOMPARE(settings.lastIssue, 30);
        QCOMPARE(settings.pdfFiles, QStringLiteral("/x/"));
    }

    void programOnACopyInCapitals()
    {
        FakeMessageBoxes boxes;
        CollectionData data;
        data.authors = {{1, "Ann Archer", ""}};
        ArticleRow article;
        article.id = 1;
        article.type = QStringLiteral("Article");
        article.title = QStringLiteral("Title");
        article.issue = 1;
        article.author1 = 1;
        data.articles = {article};
        writeCollection(dir_.path(), data);
        write(at("VANTRYCD.INI"), "[Vantry]\nLastIssue=30\n");
        // A leftover directory with something inside it, so starting the program has to remove a
        // whole tree and not just an empty directory.
        QVERIFY(QDir().mkpath(at("$$temp/SUB")));
        RunningProgram p;
        p.start(dir_.path());
        QVERIFY(p.child<QToolButton>("BtnView")->isVisibleTo(p.started.mainWindow));
        QVERIFY(p.child<QToolButton>("BtnSource")->isVisibleTo(p.started.mainWindow));
        QVERIFY(!QFileInfo::exists(at("$$temp")));
    }

    void documentInSmallLetters()
    {
        // The article's name comes from the last argument, 7 padded to four digits, while the tip
        // below uses the 9 padded to three after a T.
        QCOMPARE(documentFileName(at("PDF/"), "Article", 3, 7), at("pdf/0007.pdf"));
        // A document that is not there keeps its name as built.
        QCOMPARE(documentFileName(at("pdf/"), "Tip", 9, 1), at("pdf/T009.PDF"));
    }
};

QTEST_MAIN(TestNameInAnyCase)
#include "test_name_in_any_case.moc"
