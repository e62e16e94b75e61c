// The author directory: entry texts, names, biography lines and loading.
#include "FakeMessageBoxes.h"
#include "FixtureCollection.h"
#include "collection/CollectionWriter.h"
#include "browser/MainWindow.h"
#include "data/AuthorDirectory.h"
#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace vantry;
using namespace vantry::testing;

namespace {

// The bytes this process has read so far, as the system counts them.
qint64 bytesReadSoFar()
{
    // Linux keeps these figures for each process. Where the file cannot be opened the result is -1
    // each time, and the difference of two calls is 0.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "rchar: 12345": six characters are the label, and trimming removes the
    // blank after it. rchar counts what read calls returned, also when it came from the system's
    // cache, so a file written a moment ago still counts in full.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Opening creates the file if it is missing, so this can also make a table from nothing. A failed
// comparison leaves this function but not the calling test, which goes on with its next line.
void runSql(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // Closed before the result is compared, because QCOMPARE returns at once on failure and would
    // leave the connection open.
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

} // namespace

class AuthorDirectoryTest : public QObject {
    Q_OBJECT
private slots:
    // The expected length is the name's, but at least 64, plus the digits of the id. Jo Beck with
    // id 17 is filled to 64 and gives 66; a name of 65 characters with id 12 gets no fill and
    // gives 67.
    void entryTextAndName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("length");
        QTest::newRow("seven characters, id 17") << "Jo Beck" << 17 << 66;
        QTest::newRow("63 characters") << QString("Ann ") + QString(59, 'b') << 5 << 65;
        // No fill blank: the id follows the name directly, yet the name stays whole.
        QTest::newRow("64 characters") << QString("Ann Lee ") + QString(56, 'c') << 5 << 65;
        QTest::newRow("65 characters") << QString("Ann ") + QString(61, 'd') << 12 << 67;
        QTest::newRow("64 without blanks") << QString(64, 'x') << 3 << 65;
        // The text ends in 73, and nothing in it shows where the name stops and the id begins. The
        // name can therefore not be won back from the text alone.
        QTest::newRow("100 ending in a digit") << QString(99, 'N') + "7" << 3 << 101;
        QTest::newRow("empty name") << "" << 9 << 65;
    }

    void entryTextAndName()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(int, length);
        const QString text = makeAuthorEntryText(name, id);
        QCOMPARE(text.size(), length);
        QVERIFY(text.startsWith(name));
        QVERIFY(text.endsWith(QString::number(id)));
        // Up to 64 characters the id starts at position 64. In a longer name that position still
        // belongs to the name, so the check would not hold.
        if (name.size() <= 64)
            QCOMPARE(text.mid(64), QString::number(id));

        // Loaded from the table, the name comes back whole with its own id.
        FixtureCollection fixture;
        QList<FixtureAuthor> rows;
        // The table gets every id from 1 up to the tested one, so that the tested author is both
        // the entry with that id and the last of the list.
        for (int i = 1; i <= id; ++i)
            rows.append({i, i == id ? name : QString("Other %1").arg(i), QByteArray()});
        fixture.writeAuthors(rows);
        AuthorList list;
        loadAuthorDirectory(list, fixture.path());
        QCOMPARE(authorNameOf(list, id), name);
        QCOMPARE(list.last().name, name);
        QCOMPARE(list.last().id, qint64(id));
    }

    // A line ends after a CR or LF, which stays on it, after a full stop followed by a blank, or
    // at 255 characters. Blanks at the start of a line are dropped.
    void biographyLines_data()
    {
        QTest::addColumn<QByteArray>("bio");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("two sentences") << QByteArray("Writes code. Lives in Leeds.") << QStringList{"Writes code.", "Lives in Leeds."};
        // CR and LF each end a line, so the pair gives an extra line that holds the LF alone.
        QTest::newRow("CR LF line ends") << QByteArray("One\r\nTwo") << QStringList{"One\r", "\n", "Two"};
        QTest::newRow("LF alone") << QByteArray("One\nTwo\n") << QStringList{"One\n", "Two\n"};
        QTest::newRow("300 characters without breaks")
            << QByteArray(300, 'a') << QStringList{QString(255, 'a'), QString(45, 'a')};
        QTest::newRow("leading and trailing blanks")
            << QByteArray("   Padded text.   Next   ") << QStringList{"Padded text.", "Next"};
        QTest::newRow("blank lines stay") << QByteArray("A\n\nB") << QStringList{"A\n", "\n", "B"};
        QTest::newRow("a full stop without a blank") << QByteArray("v1.2 is out") << QStringList{"v1.2 is out"};
        // One empty line, unlike an empty biography, which gives no line at all.
        QTest::newRow("only blanks") << QByteArray("   ") << QStringList{""};
        // Characters, not bytes: 255 letters of two bytes each stay whole.
        QTest::newRow("multi-byte characters")
            << QString(256, QChar(0xE9)).toUtf8() << QStringList{QString(255, QChar(0xE9)), QString(1, QChar(0xE9))};
    }

    void biographyLines()
    {
        QFETCH(QByteArray, bio);
        QFETCH(QStringList, lines);
        QCOMPARE(splitBiography(bio), lines);
    }

    void longBiographyIsSplitWhole()
    {
        // A sentence with its blank has 43 characters, so 117 of them are needed to pass 5000.
        // Each becomes one line without its blank, and joining the lines with blanks must give
        // back the whole text.
        QByteArray bio;
        while (bio.size() < 5000)
            bio += "This sentence is part of a long biography. ";
        const QStringList lines = splitBiography(bio);
        QCOMPARE(lines.join(' ') + ' ', QString::fromUtf8(bio));
        QVERIFY(lines.size() > 100);
    }

    void memoShowsTheLines()
    {
        QPlainTextEdit memo;
        // Text already in the box must be replaced, not added to.
        memo.setPlainText("old");
        fillBiographyBox(&memo, "First. Second.");
        QCOMPARE(memo.toPlainText(), QStringLiteral("First.\nSecond."));
        fillBiographyBox(&memo, QByteArray());
        QCOMPARE(memo.toPlainText(), QString());
    }

    // A biography read down to its end: the next one shows from its first line.
    void memoShowsTheNextTextFromItsStart()
    {
        QPlainTextEdit memo;
        // The box is small and shown, so that 60 lines do not fit and the scroll bar has somewhere
        // to go.
        memo.resize(200, 80);
        memo.show();
        QByteArray bio;
        for (int i = 0; i < 60; ++i)
            bio += "Line " + QByteArray::number(i) + ". ";
        fillBiographyBox(&memo, bio);
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
        // Makes sure the box really was scrolled down; otherwise the check for 0 below would pass
        // without meaning anything.
        QVERIFY(memo.verticalScrollBar()->value() > 10);
        // The new text begins with a line the old one lacks, so the check at the top of the box
        // also tells the two apart.
        fillBiographyBox(&memo, "Other. " + bio);
        QCOMPARE(memo.verticalScrollBar()->value(), 0);
        QCOMPARE(memo.cursorForPosition(QPoint(2, 2)).block().text(), QStringLiteral("Other."));
    }

    void loadsTheTableInKeyOrder()
    {
        FixtureCollection fixture;
        fixture.writeAuthors({{1, "Ann Archer", "Bio one."}, {2, "Bo Brand", QByteArray()}, {3, "Cy Cole", "x"}});
        AuthorList list;
        loadAuthorDirectory(list, fixture.path());
        QCOMPARE(list.size(), 3);
        QCOMPARE(authorNameOf(list, 2), QStringLiteral("Bo Brand"));
        QCOMPARE(list[0].bio, QByteArray("Bio one."));
        QCOMPARE(list[1].bio, QByteArray());
    }

    // The names come from the tool's index of them: the biographies' pages are read
    // only for the biographies asked for, each the one stored.
    void loadsTheNamesWithoutTheBiographies_data()
    {
        QTest::addColumn<bool>("nameIndex");
        QTest::newRow("the tool's index of names") << true;
        QTest::newRow("a table written elsewhere") << false;
    }
    void loadsTheNamesWithoutTheBiographies()
    {
        QFETCH(bool, nameIndex);
        QTemporaryDir dir;
        QList<AuthorRow> authors;
        // Each biography has 4000 letters and its id, which makes them all different and the file
        // larger than 1.6 million bytes. A tenth of that is far too little to have read them all.
        for (int id = 1; id <= 400; ++id)
            authors.append({id, QStringLiteral("Author %1").arg(id), QString(4000, QChar(u'a' + id % 26)) + QString::number(id)});
        writeAuthorTable(dir.path(), authors);
        const QString file = dir.filePath(QStringLiteral("AUTHOR.DB"));
        // Without the index the load has to give the same names and biographies, but no limit is
        // set on the bytes it reads.
        if (!nameIndex)
            runSql(file, "DROP INDEX AUTHOR_ID_NAME");
        AuthorList list;
        const qint64 before = bytesReadSoFar();
        loadAuthorDirectory(list, dir.path());
        // Taken before any biography is asked for, since the bioAt calls below read pages of their
        // own.
        const qint64 read = bytesReadSoFar() - before;
        if (nameIndex)
            QVERIFY2(read < QFileInfo(file).size() / 10, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        QCOMPARE(list.size(), authors.size());
        // The first, a middle and the last author, so a biography fetched for the wrong row would
        // show.
        for (qsizetype k : {qsizetype(0), qsizetype(199), authors.size() - 1}) {
            QCOMPARE(list.nameAt(k), authors[k].name);
            QCOMPARE(list.bioAt(k), authors[k].bio.toUtf8());
        }
    }

    // A table without the biography field fails at its first row, with the text a whole read gives.
    void missingBiographyFieldFailsAsBefore()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("AUTHOR.DB"));
        runSql(file, "CREATE TABLE AUTHOR (\"AUTHOR ID\" INTEGER PRIMARY KEY, NAME TEXT)");
        AuthorList list;
        loadAuthorDirectory(list, dir.path()); // no row, no field asked for
        QVERIFY(list.isEmpty());
        runSql(file, "INSERT INTO AUTHOR VALUES (1, 'Ann')");
        try {
            loadAuthorDirectory(list, dir.path());
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Bio & E-mail address' not found"));
        }
        // The failed load must not leave behind an entry for the row it stopped at.
        QVERIFY(list.isEmpty());
    }

    void idsOutsideTheDirectoryFail_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -4;
        QTest::newRow("one beyond") << 3;
    }

    void idsOutsideTheDirectoryFail()
    {
        QFETCH(int, id);
        // With two entries the valid ids are 1 and 2. Ids count from 1, so 0 is outside as well
        // and must not give the first author.
        AuthorList list{makeAuthorEntry("A", 1), makeAuthorEntry("B", 2)};
        try {
            authorNameOf(list, id);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), kind::ListIndex);
            QVERIFY(!e.message().isEmpty());
        }
    }

    void missingTableFailsAndKeepsWhatWasRead()
    {
        // No authors are written to this fixture, so the load has no AUTHOR table to open.
        FixtureCollection fixture;
        AuthorList list;
        try {
            loadAuthorDirectory(list, fixture.path());
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), kind::Database);
        }
        QVERIFY(list.isEmpty());
    }
};

QTEST_MAIN(AuthorDirectoryTest)
#include "test_author_directory.moc"
