/*
 * Checks how an article's type, issue and directory name become a path on disk, what the user is
 * asked when that path is missing, and which windows open on the result. Each test starts from the
 * small tree that init rebuilds under one temporary root. The tests about questions queue their
 * answers in a FakeMessageBoxes first, make the call, and then read back the boxes it recorded.
 * The last two run a command that may open a modal window, so a zero timer set before the call
 * looks at that window and closes it.
 */
#include "FakeMessageBoxes.h"
#include "core/SourceDirectoryName.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceDirectory.h"
#include "diskfiles/SourceViewer.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vantry;
using namespace vantry::testing;

class TestSourceDirectory : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Both paths end in a slash, because the tests append names such as ISSUE07 straight to them
    // and compare the results as whole strings.
    QString sourceFiles_, programDir_;

private slots:
    void init()
    {
        QVERIFY(root_.isValid());
        // The temporary directory lives as long as the test object, so each test and data row must
        // first clear what the one before left. Some fallBacks rows even delete the DISKS tree.
        // This removes the root as well, and mkpath below creates it again.
        QDir(root_.path()).removeRecursively();
        sourceFiles_ = root_.path() + "/DISKS/";
        programDir_ = root_.path() + "/PROGRAM/";
        QVERIFY(QDir().mkpath(sourceFiles_ + "ISSUE07/GRIDS"));
        QVERIFY(QDir().mkpath(programDir_));
    }

    void directoryOfAnArticle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("issue");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("expected");
        // The issue is padded to two digits, so 3 gives ISSUE03 while 123 keeps its three. The
        // type Clinic has a fixed directory, which wins over the one passed in: IGNORED is nowhere
        // in the result.
        QTest::newRow("clinic of issue 3") << "Clinic" << 3 << "IGNORED" << "S/ISSUE03/CLINIC/";
        QTest::newRow("tip of issue 123") << "Tip" << 123 << "" << "S/ISSUE123/TIPTRIX/";
        QTest::newRow("article directory") << "Article" << 7 << "GRIDS" << "S/ISSUE07/GRIDS/";
        // CLINIC in capitals is not the type Clinic, so the given name ASK is used instead of the
        // fixed directory.
        QTest::newRow("type compared exactly") << "CLINIC" << 12 << "ASK" << "S/ISSUE12/ASK/";
        // With neither a fixed directory nor a given name the result is empty, not the issue's own
        // directory.
        QTest::newRow("empty directory") << "Article" << 7 << "" << "";
        QTest::newRow("lower-case tip without directory") << "tip" << 7 << "" << "";
    }
    void directoryOfAnArticle()
    {
        QFETCH(QString, type);
        QFETCH(int, issue);
        QFETCH(QString, directory);
        QFETCH(QString, expected);
        QCOMPARE(sourceDirectoryFor(type, issue, directory, "S/"), expected);
    }

    void existingDirectoryAsksNothing()
    {
        FakeMessageBoxes boxes;
        // init has made ISSUE07/GRIDS, so the first choice is returned, closing slash included,
        // and no fallback is needed.
        QCOMPARE(sourceDirectoryToBrowse(sourceFiles_, programDir_, "Article", 7, "GRIDS"), sourceFiles_ + "ISSUE07/GRIDS/");
    }

    void fallBacks_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("sourceFilesExists");
        QTest::addColumn<QList<BoxAnswer>>("answers");
        QTest::addColumn<QStringList>("questions"); // "S" stands for SourceFiles, "A" for the article's directory
        QTest::addColumn<QString>("expected");     // "S" SourceFiles, "P" program directory, "" nothing shown
        const QString first = "Sorry, no source or example files available for this article. "
                              "Would you like to browse the companion disk files anyway?";
        const QString missingArticle = "Sorry, the requested directory A does not exist. "
                                       "Would you like to browse disk files anyway?";
        const QString missingSource = "Sorry, the requested directory S does not exist. "
                                      "Would you like to browse disk files anyway?";
        QTest::newRow("empty directory, No") << "" << true << QList{BoxAnswer::No} << QStringList{first} << "";
        QTest::newRow("empty directory, Yes") << "" << true << QList{BoxAnswer::Yes} << QStringList{first} << "S";
        // The first Yes leads to SourceFiles, which is gone too, so a second question follows, and
        // the second Yes leads to the program directory.
        QTest::newRow("empty directory, Yes, no SourceFiles")
            << "" << false << QList{BoxAnswer::Yes, BoxAnswer::Yes} << QStringList{first, missingSource} << "P";
        QTest::newRow("missing directory, No")
            << "MISSING" << true << QList{BoxAnswer::No} << QStringList{missingArticle} << "";
        QTest::newRow("missing directory, Yes")
            << "MISSING" << true << QList{BoxAnswer::Yes} << QStringList{missingArticle} << "S";
        // Unlike the row with an empty directory, one Yes is enough here: after the question about
        // the article's directory, a missing SourceFiles is passed over without another.
        QTest::newRow("missing issue and SourceFiles, Yes")
            << "GRIDS" << false << QList{BoxAnswer::Yes} << QStringList{missingArticle} << "P";
    }
    void fallBacks()
    {
        QFETCH(QString, directory);
        QFETCH(bool, sourceFilesExists);
        QFETCH(QList<BoxAnswer>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, expected);
        if (!sourceFilesExists)
            QVERIFY(QDir(sourceFiles_).removeRecursively());
        FakeMessageBoxes boxes;
        // Answers must be queued before the call, as the questions are asked while it runs.
        for (BoxAnswer answer : answers)
            boxes.queueAnswer(answer);
        // With an empty directory this ends in two slashes, which does not matter: the questions
        // of those rows hold no "A" to replace.
        const QString articleDir = sourceFiles_ + "ISSUE07/" + directory + "/";

        const QString d = sourceDirectoryToBrowse(sourceFiles_, programDir_, "Article", 7, directory);

        // A wrong count ends the test here, so the loop below cannot index past the boxes shown.
        QCOMPARE(boxes.count(), questions.size());
        for (int i = 0; i < questions.size(); ++i) {
            QCOMPARE(boxes.shown()[i].kind, BoxKind::Confirmation);
            QString text = questions[i];
            // The blank after the letter is part of the pattern, so just the placeholder is hit:
            // "directory A does" becomes "directory .../ISSUE07/MISSING/ does".
            text.replace("directory A ", "directory " + articleDir + " ");
            text.replace("directory S ", "directory " + sourceFiles_ + " ");
            QCOMPARE(boxes.shown()[i].text, text);
        }
        const QString want = expected == "S" ? sourceFiles_ : expected == "P" ? programDir_ : QString();
        QCOMPARE(d, want);
    }

    void commandShowsTheBrowserAndDiscardsBoth()
    {
        FakeMessageBoxes boxes;
        // The temporary QFile closes at the end of the statement, which leaves an empty GRID.PAS
        // for the list to show.
        QVERIFY(QFile(sourceFiles_ + "ISSUE07/GRIDS/GRID.PAS").open(QIODevice::WriteOnly));
        QString shownDirectory;
        QStringList shownFiles;
        bool viewerExists = false;
        // The call below does not return until the browser is closed, so this runs from the
        // browser's own event loop. The locals it captures by reference outlive that call.
        QTimer::singleShot(0, [&] {
            auto* browser = qobject_cast<DiskFileBrowser*>(QApplication::activeModalWidget());
            if (!browser)
                return;
            // Values are copied out here and compared after the call, when the browser is gone. A
            // failing check inside the lambda would end the lambda, not the test.
            shownDirectory = browser->currentDirectory();
            auto* list = browser->findChild<QListWidget*>("FileListBox1");
            for (int row = 0; row < list->count(); ++row)
                shownFiles.append(list->item(row)->text());
            for (QWidget* w : QApplication::topLevelWidgets())
                viewerExists = viewerExists || qobject_cast<SourceViewer*>(w);
            // Ends the modal loop; without it the command would never return.
            browser->close();
        });
        openSourceBrowser(nullptr, sourceFiles_, programDir_, "Article", 7, "GRIDS");
        // The browser reports its directory without the closing slash that sourceDirectoryToBrowse
        // puts on it.
        QCOMPARE(shownDirectory, sourceFiles_ + "ISSUE07/GRIDS");
        QCOMPARE(shownFiles, QStringList{"GRID.PAS"});
        QVERIFY(viewerExists);
        QApplication::processEvents();
        // Hidden windows are in this list too, so the loop proves that both were destroyed and not
        // merely closed.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY(!qobject_cast<SourceViewer*>(w));
            QVERIFY(!qobject_cast<DiskFileBrowser*>(w));
        }
    }

    void declinedCommandShowsNothing()
    {
        FakeMessageBoxes boxes;
        boxes.queueAnswer(BoxAnswer::No);
        bool shown = false;
        // Fires during the call or, if no loop runs there, in processEvents below. A window that
        // did open is noted and closed, so the test fails instead of hanging.
        QTimer::singleShot(0, [&] {
            if (auto* w = QApplication::activeModalWidget()) {
                shown = true;
                w->close();
            }
        });
        openSourceBrowser(nullptr, sourceFiles_, programDir_, "Article", 7, "");
        QApplication::processEvents();
        QVERIFY(!shown);
        // Exactly one box: the No ends the matter, and no question about another directory
        // follows.
        QCOMPARE(boxes.count(), 1);
    }
};

QTEST_MAIN(TestSourceDirectory)
#include "test_source_directory.moc"
