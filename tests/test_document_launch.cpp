/*
 * Turns an article's type, issue and id into a document name, a command line and a launch request,
 * then checks what viewArticleDocument does with them. Settings come from a member that init()
 * resets, and a test changes the fields it needs before calling the code. Launch tests create
 * their FakeLauncher or FakeMessageBoxes before the call and read the recorded starts, desktop
 * opens and boxes afterwards. The last two tests try real process starts, one with a script that
 * records its arguments and one with a program that does not exist.
 */
#include "browser/DocumentLaunch.h"
#include "core/DocumentName.h"
#include "core/Settings.h"
#include "FakeLauncher.h"
#include "FakeMessageBoxes.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using vantry::testing::FakeLauncher;
using vantry::testing::FakeMessageBoxes;

namespace {

const QString kNotLaunched = QStringLiteral("Unable to launch Acrobat Reader");

// Both directories end in a backslash because the document name is appended with no separator. The
// issue tests rely on lastIssue being 12.
Settings defaultSettings()
{
    Settings settings;
    settings.acrobat = QStringLiteral("C:\\ACROREAD\\ACROREAD.EXE");
    settings.pdfFiles = QStringLiteral("C:\\QVRCOLL\\PDF\\");
    settings.sourceFiles = QStringLiteral("C:\\QVRCOLL\\DISKS\\");
    settings.lastIssue = 12;
    return settings;
}

} // namespace

class TestDocumentLaunch : public QObject {
    Q_OBJECT
    Settings settings_;

private slots:
    // QTest calls init() before each test function and again before each data row, so a row that
    // changes pdfFiles or lastIssue leaves nothing behind for the next.
    void init() { settings_ = defaultSettings(); }

    void names_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("issue");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");

        // An article is named by its id, padded with zeros to four digits: id 7 gives 0007, and
        // issue 3 plays no part.
        QTest::newRow("article") << "Article" << 3 << 7 << "0007";
        // Tips and clinics are named by a letter and the issue padded to three digits: issue 9
        // gives T009, and id 210 plays no part.
        QTest::newRow("tip") << "Tip" << 9 << 210 << "T009";
        QTest::newRow("clinic") << "Clinic" << 14 << 211 << "C014";
        // The width is a minimum. A longer number is kept whole, since cutting 12345 to four
        // digits would name another article's document.
        QTest::newRow("five-digit id not cut") << "Article" << 3 << 12345 << "12345";
        QTest::newRow("four-digit issue not cut") << "Tip" << 1234 << 1 << "T1234";
        QTest::newRow("id zero") << "Review" << 1 << 0 << "0000";
        // A type that is not exactly "Tip" or "Clinic" falls back to the id form, so "tip" with id
        // 42 gives 0042 and not T009.
        QTest::newRow("type compared with case") << "tip" << 9 << 42 << "0042";
        QTest::newRow("type compared whole") << "Clinic " << 9 << 42 << "0042";
        QTest::newRow("empty type") << "" << 9 << 42 << "0042";
    }
    void names()
    {
        QFETCH(QString, type);
        QFETCH(int, issue);
        QFETCH(int, id);
        QTEST(documentName(type, issue, id), "expected");
    }

    void commandLineText()
    {
        QCOMPARE(documentCommandLine(settings_.acrobat, settings_.pdfFiles, "Article", 3, 7),
                 QString("C:\\ACROREAD\\ACROREAD.EXE C:\\QVRCOLL\\PDF\\0007.PDF"));
        // Without a trailing separator the directory and the name run together: "D:\PDF" and
        // "0123.PDF" become "D:\PDF0123.PDF". The setting itself must end in the separator.
        settings_.pdfFiles = QStringLiteral("D:\\PDF");
        QCOMPARE(documentFileName(settings_.pdfFiles, "Article", 3, 123), QString("D:\\PDF0123.PDF"));
        QCOMPARE(documentCommandLine(settings_.acrobat, settings_.pdfFiles, "Tip", 9, 1), QString("C:\\ACROREAD\\ACROREAD.EXE D:\\PDFT009.PDF"));
    }

    void programAndArguments_data()
    {
        QTest::addColumn<QString>("acrobat");
        QTest::addColumn<QString>("pdfFiles");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("plain program")
            << "/usr/bin/reader" << "/media/disc/PDF/" << "/usr/bin/reader" << QStringList{"/media/disc/PDF/0007.PDF"};
        // The reader setting is split at blanks. The first word is the program, the others stay in
        // order, and the document comes last.
        QTest::newRow("program with options")
            << "evince --fullscreen -p 1" << "/pdf/" << "evince" << QStringList{"--fullscreen", "-p", "1", "/pdf/0007.PDF"};
        // Double quotes keep a path with blanks in one piece and are removed from the result.
        QTest::newRow("quoted program with blanks")
            << "\"/opt/My Reader/read\" -n" << "/pdf/" << "/opt/My Reader/read" << QStringList{"-n", "/pdf/0007.PDF"};
        // The splitting applies to the reader setting alone. Quotes, blanks and shell characters
        // in the document path reach the reader unchanged as one argument.
        QTest::newRow("document path taken whole")
            << "reader" << "/m/P D F 'a' \"b\" $(x);|&*/" << "reader" << QStringList{"/m/P D F 'a' \"b\" $(x);|&*/0007.PDF"};
        QTest::newRow("backslashes kept") << "C:\\ACROREAD\\ACROREAD.EXE" << "C:\\QVRCOLL\\PDF\\"
            << "C:\\ACROREAD\\ACROREAD.EXE" << QStringList{"C:\\QVRCOLL\\PDF\\0007.PDF"};
        // An empty setting gives an empty program name but still carries the document, which the
        // desktop fallback needs.
        QTest::newRow("empty setting") << "" << "/pdf/" << "" << QStringList{"/pdf/0007.PDF"};
    }
    void programAndArguments()
    {
        QFETCH(QString, acrobat);
        QFETCH(QString, pdfFiles);
        settings_.acrobat = acrobat;
        settings_.pdfFiles = pdfFiles;
        const LaunchRequest request = documentLaunchRequest(settings_.acrobat, settings_.pdfFiles, "Article", 3, 7);
        QTEST(request.program, "program");
        QTEST(request.arguments, "arguments");
    }

    void issueAgainstLastIssue_data()
    {
        QTest::addColumn<int>("lastIssue");
        QTest::addColumn<int>("issue");
        QTest::addColumn<bool>("opens");

        QTest::newRow("equal opens") << 12 << 12 << true;
        QTest::newRow("earlier opens") << 12 << 1 << true;
        QTest::newRow("one more is not available") << 12 << 13 << false;
        // Compared as unsigned, -1 would be the largest value and issue 0 would open.
        QTest::newRow("signed comparison") << -1 << 0 << false;
        QTest::newRow("negative issue opens") << 12 << -3 << true;
        // At the largest int, a test written as issue < lastIssue + 1 would overflow, while issue
        // <= lastIssue holds.
        QTest::newRow("largest") << 2147483647 << 2147483647 << true;
    }
    void issueAgainstLastIssue()
    {
        QFETCH(int, lastIssue);
        QFETCH(int, issue);
        QFETCH(bool, opens);
        settings_.lastIssue = lastIssue;
        FakeLauncher launcher;
        FakeMessageBoxes boxes;
        if (!opens)
            boxes.expect(BoxKind::Information);

        viewArticleDocument(settings_, "Article", issue, 7);
        if (opens) {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(launcher.count(), 1);
            QCOMPARE(launcher.starts().first().program, QString("C:\\ACROREAD\\ACROREAD.EXE"));
            QCOMPARE(launcher.starts().first().arguments, QStringList{"C:\\QVRCOLL\\PDF\\0007.PDF"});
        } else {
            // The issue is checked before anything is started, so a refused article leaves the
            // launcher untouched.
            QCOMPARE(launcher.count(), 0);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().kind, BoxKind::Information);
            QCOMPARE(boxes.last().text, QStringLiteral("Articles in Issue ") + QString::number(issue)
                                            + " are not available in this edition of The Kalmora Collection");
        }
    }

    void longCommandLineHandedOverWhole()
    {
        settings_.pdfFiles = QStringLiteral("/media/cdrom/the-kalmora-collection/documents/portable-document-format/");
        // Makes sure the case is really long: 24 characters of program, a blank, 71 of directory
        // and 8 of name make 104.
        QVERIFY(documentCommandLine(settings_.acrobat, settings_.pdfFiles, "Clinic", 9, 1).size() > 79);
        FakeLauncher launcher;
        FakeMessageBoxes boxes;
        viewArticleDocument(settings_, "Clinic", 9, 1);
        QCOMPARE(launcher.count(), 1);
        QCOMPARE(launcher.starts().first().arguments, QStringList{settings_.pdfFiles + "C009.PDF"});
    }

    void failedStartFallsBackToTheDesktop_data()
    {
        QTest::addColumn<QString>("acrobat");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<int>("starts");
        QTest::newRow("reader does not start, desktop opens") << "C:\\ACROREAD\\ACROREAD.EXE" << true << 1;
        QTest::newRow("neither starts") << "C:\\ACROREAD\\ACROREAD.EXE" << false << 1;
        // Three blanks hold no program name, so no start is attempted and the document goes
        // straight to the desktop.
        QTest::newRow("empty reader setting, desktop opens") << "   " << true << 0;
        QTest::newRow("empty reader setting, neither") << "   " << false << 0;
    }

    void failedStartFallsBackToTheDesktop()
    {
        QFETCH(QString, acrobat);
        QFETCH(bool, desktopOpens);
        QFETCH(int, starts);
        settings_.acrobat = acrobat;
        FakeLauncher launcher;
        launcher.setResult(false);
        launcher.setDesktopResult(desktopOpens);
        FakeMessageBoxes boxes;
        if (!desktopOpens)
            boxes.expect(BoxKind::Error);
        viewArticleDocument(settings_, "Article", 3, 7);
        QCOMPARE(launcher.count(), starts);
        // The desktop gets the bare document path, without the reader or its options, and is asked
        // once in each row.
        QCOMPARE(launcher.desktopOpens(), QStringList{"C:\\QVRCOLL\\PDF\\0007.PDF"});
        if (desktopOpens) {
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Error);
        // The message shows the reader setting as it was entered, so the blank rows expect the
        // three blanks after "Program: ".
        QCOMPARE(boxes.last().text, kNotLaunched + "\n\nProgram: " + acrobat + "\nDocument: C:\\QVRCOLL\\PDF\\0007.PDF");
        QCOMPARE(settings_.lastIssue, 12);
    }

    void startedReaderLeavesTheDesktopAlone()
    {
        FakeLauncher launcher;
        FakeMessageBoxes boxes;
        viewArticleDocument(settings_, "Article", 3, 7);
        QCOMPARE(launcher.count(), 1);
        QVERIFY(launcher.desktopOpens().isEmpty());
    }

    void realReaderGetsTheDocumentAsOneArgument()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString readerDir = dir.filePath("My Reader");
        QVERIFY(QDir().mkpath(readerDir));
        const QString reader = readerDir + "/reader.sh";
        const QString record = dir.filePath("arguments");
        {
            // The inner block closes the script before it is run. That flushes the text, and Linux
            // refuses to execute a file still open for writing.
            QFile script(reader);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Arguments end in NUL bytes; the record appears whole or not at all.
            script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.part\" && mv \"$0.part\" '"
                         + QFile::encodeName(record) + "'\n");
        }
        QVERIFY(QFile::setPermissions(reader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        // The quotes are needed because the directory "My Reader" contains a blank.
        settings_.acrobat = "\"" + reader + "\" --page 1";
        // This directory is not created: the script just records its arguments and never opens the
        // document.
        settings_.pdfFiles = dir.path() + "/P D F 'quoted' \"double\" $HOME;x/";
        FakeMessageBoxes boxes;
        viewArticleDocument(settings_, "Tip", 9, 1);

        // The reader runs detached, so the call returns before the script has finished and the
        // test has to poll for the record.
        QTRY_VERIFY(QFile::exists(record));
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each argument ends in NUL, so splitting leaves one empty piece at the end: "a\0b\0"
        // gives "a", "b" and "". The next line takes it off.
        QList<QByteArray> received = f.readAll().split('\0');
        QCOMPARE(received.takeLast(), QByteArray());
        QCOMPARE(received, (QList<QByteArray>{"--page", "1", QFile::encodeName(settings_.pdfFiles + "T009.PDF")}));
    }

    void missingReaderGoesToTheDesktop()
    {
        // Starts programs for real; only the desktop's handler is a stand-in.
        struct RealStartFakeDesktop final : ProgramLauncher {
            QStringList opened;
            bool startDetached(const QString& program, const QStringList& arguments) override
            {
                return QProcess::startDetached(program, arguments);
            }
            bool openWithDesktop(const QString& fileName) override
            {
                opened << fileName;
                // Reporting failure here drives the call on to the error box.
                return false;
            }
        } launcher;
        ProgramLauncher::install(&launcher);
        // QCOMPARE returns from the function on failure, so the guard does the uninstalling.
        // Declared after the launcher, it runs before the launcher is destroyed, and no dangling
        // pointer stays installed.
        const auto uninstall = qScopeGuard([] { ProgramLauncher::install(nullptr); });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The path is not quoted, so it is split at its blanks and the program tried ends in
        // "/no". That does not exist either, and the message still shows the whole setting.
        settings_.acrobat = dir.filePath("no such reader");
        FakeMessageBoxes boxes;
        boxes.expect(BoxKind::Error);
        viewArticleDocument(settings_, "Article", 3, 7);
        QCOMPARE(launcher.opened, QStringList{"C:\\QVRCOLL\\PDF\\0007.PDF"});
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Error);
        QVERIFY(boxes.last().text.startsWith(kNotLaunched + "\n\nProgram: " + dir.filePath("no such reader")));
    }
};

QTEST_GUILESS_MAIN(TestDocumentLaunch)
#include "test_document_launch.moc"
