// The collection tool: CSV reading, building tables, the demo collection.
#include "TestFiles.h"
#include "collection/CollectionTool.h"
#include "collection/CsvImport.h"
#include "collection/CsvReader.h"
#include "collection/DemoCollection.h"
#include "core/DocumentName.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "data/AuthorDirectory.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "platform/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;
using vantry::testing::readAll;
using vantry::testing::write;

namespace {

// A fingerprint of a directory: the name of each entry, then its content, in name order so that
// the file system's own order has no effect. Hidden entries count, so a temporary file left behind
// changes the result. A subdirectory cannot be opened as a file and adds only its name.
QByteArray digest(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        hash.addData(name.toUtf8());
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return hash.result();
}

const QByteArray ArticleHeader =
    "Article ID,Article Type,Directory,Title,Author 1,Author 2,Author 3,Issue #,Page Number,Summary\n";

} // namespace

// Follows the data from CSV text through the import to the tables on disk, then does the same for
// the built-in demo data. The slots share no state, and each one that writes files uses its own
// temporary directory.
class CollectionBuildTest : public QObject {
    Q_OBJECT
private slots:
    void csvRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::newRow("plain") << QByteArray("a,b\n1,2\n") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
        QTest::newRow("CR LF, no final line end") << QByteArray("a,b\r\n1,2") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
        // Inside quotes a doubled quote stands for one, and the comma does not end the field: the
        // record has two fields, the first being x, "y".
        QTest::newRow("quoted comma and quote") << QByteArray("\"x, \"\"y\"\"\",z\n")
                                                << QList<QStringList>{{"x, \"y\"", "z"}};
        QTest::newRow("line end inside quotes") << QByteArray("\"one\ntwo\",3\n") << QList<QStringList>{{"one\ntwo", "3"}};
        // Two commas separate three fields, so a line of commas is a record and not a blank line.
        QTest::newRow("empty fields") << QByteArray(",,\n") << QList<QStringList>{{"", "", ""}};
        // The literal is split after the mark because a hexadecimal escape takes as many digits as
        // follow: joined, the letter a would become part of the escape.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "a\n") << QList<QStringList>{{"a"}};
        QTest::newRow("blank lines skipped") << QByteArray("a\n\nb\n") << QList<QStringList>{{"a"}, {"b"}};
    }

    void csvRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QStringList>, records);
        QList<QStringList> got;
        for (const CsvRecord& r : parseCsv(text, "t.csv"))
            got.append(r.fields);
        QCOMPARE(got, records);
    }

    void csvFaultsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        // The error names the line where the quote opens, not the end of the text where the parser
        // finds out that it never closes.
        QTest::newRow("unclosed quote") << QByteArray("a\nb\n\"c,d\n") << "t.csv, line 3";
        QTest::newRow("text after a quote") << QByteArray("\"a\"b\n") << "t.csv, line 1";
        QTest::newRow("stray quote") << QByteArray("a\nb\"c\n") << "t.csv, line 2";
        // The byte 0xFF cannot occur in UTF-8. No line number is expected for this fault.
        QTest::newRow("not UTF-8") << QByteArray("a\xff\n") << "not UTF-8";
    }

    void csvFaultsNameTheLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        try {
            parseCsv(text, "t.csv");
            // Reached only when the parser accepts the text; the macro records the failure and
            // returns.
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void buildWritesTablesTheProgramReads()
    {
        // The closing slash is added because the file names are simply appended.
        const QString examples = QFileInfo(QFINDTESTDATA("../examples/articles.csv")).absolutePath() + "/";
        QTemporaryDir dir;
        const int status = runCollectionTool({"build", "--articles", examples + "articles.csv", "--authors",
                                              examples + "authors.csv", "--keywords", examples + "keywords.csv", dir.path()});
        QCOMPARE(status, 0);
        Query q;
        // The directory and the statement have to be set before open(), which runs the query and
        // leaves it on the first row; the title below is read from that row.
        q.setDatabaseDir(dir.path());
        q.setSql(allArticlesStatement());
        q.open();
        QCOMPARE(q.rowCount(), 5);
        QCOMPARE(q.fieldText("Title"), QStringLiteral("Better Grids"));
        AuthorList authors;
        loadAuthorDirectory(authors, dir.path());
        QCOMPARE(authorNameOf(authors, 2), QStringLiteral("Bo Brand"));
        // Three tables and nothing else: hidden files are counted too, so a leftover temporary
        // file would fail here.
        QVERIFY(QDir(dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size() == 3);
    }

    void badInputLeavesTheDirectoryAsItWas_data()
    {
        QTest::addColumn<QByteArray>("articles");
        QTest::addColumn<QString>("expected");
        // The x is the fifth value, which the header calls "Author 1"; the message has to name the
        // field as well as the line.
        QTest::newRow("text in an integer field") << ArticleHeader + "1,Tip,,T,x,0,0,1,1,s\n" << "line 2, field \"Author 1\"";
        QTest::newRow("missing field in the header") << QByteArray("Article ID,Title\n1,T\n") << "no field \"Article Type\"";
        QTest::newRow("short record") << ArticleHeader + "1,Tip,,T\n" << "line 2: 4 fields";
        QTest::newRow("duplicate id") << ArticleHeader + "1,Tip,,T,0,0,0,1,1,s\n1,Tip,,U,0,0,0,1,2,s\n" << "line 3";
        // Ten nines are far above 2147483647, the largest signed 32-bit value.
        QTest::newRow("id beyond 32 bits") << ArticleHeader + "9999999999,Tip,,T,0,0,0,1,1,s\n" << "line 2";
    }

    void badInputLeavesTheDirectoryAsItWas()
    {
        QFETCH(QByteArray, articles);
        QFETCH(QString, expected);
        QTemporaryDir csv, dir;
        write(csv.filePath("a.csv"), articles);
        // The authors and keywords are valid, so the error has to come from the articles file.
        write(csv.filePath("b.csv"), "AUTHOR ID,NAME,Bio & E-mail address\n1,A,\n");
        write(csv.filePath("k.csv"), "Article ID,Keyword\n1,K\n");
        // Not a real table, only bytes that must still be there after the failed build.
        write(dir.filePath("ARTICLE.DB"), "the table that was there");
        const QByteArray before = digest(dir.path());
        try {
            // Called directly first, because the message can be read from the exception; the tool
            // run below shows only a status.
            CollectionData data = importCsvCollection(csv.filePath("a.csv"), csv.filePath("b.csv"), csv.filePath("k.csv"));
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            QVERIFY(e.message().contains("a.csv"));
        }
        QCOMPARE(runCollectionTool({"build", "--articles", csv.filePath("a.csv"), "--authors", csv.filePath("b.csv"),
                                    "--keywords", csv.filePath("k.csv"), dir.path()}),
                 1);
        // Equal digests mean that the old file was not replaced and that nothing was added beside
        // it.
        QCOMPARE(digest(dir.path()), before);
    }

    void demoCollectionHoldsWhatItPromises()
    {
        const CollectionData data = demoCollectionData();
        QVERIFY(data.articles.size() >= 600);
        QSet<qint64> issues, ids;
        QHash<qint64, QSet<QString>> typesByIssue;
        bool emptyDirectory = false;
        for (const ArticleRow& a : data.articles) {
            issues.insert(a.issue);
            ids.insert(a.id);
            typesByIssue[a.issue].insert(a.type);
            // An author id of 0 stands for an unused place, so this counts the places in use.
            const int authors = (a.author1 > 0) + (a.author2 > 0) + (a.author3 > 0);
            QVERIFY(authors >= 1 && authors <= 3);
            // The upper bound works only because author ids run from 1 without gaps, which is
            // checked further down.
            QVERIFY(a.author1 > 0 && a.author1 <= data.authors.size());
            QVERIFY(a.title.size() <= 64);
            QVERIFY(a.directory.size() <= 8);
            // One such article is enough; the flag stays set once it has been found.
            emptyDirectory = emptyDirectory || (a.type == "Article" && a.directory.isEmpty());
        }
        QVERIFY(issues.size() >= 40);
        QCOMPARE(ids.size(), data.articles.size());
        QVERIFY(emptyDirectory);
        for (const auto& types : typesByIssue)
            QVERIFY(types.contains("Tip") && types.contains("Clinic"));
        QCOMPARE(typesByIssue.value(1).size(), 6);
        for (int i = 0; i < data.authors.size(); ++i)
            QCOMPARE(data.authors[i].id, qint64(i + 1));
        // Two spellings such as Grid and GRID count twice in the first set and once in the folded
        // one, so the sizes differ only if the data holds such a pair.
        QSet<QString> keywords, folded;
        for (const KeywordRow& k : data.keywords) {
            keywords.insert(k.keyword);
            folded.insert(k.keyword.toCaseFolded());
            QVERIFY(k.keyword.size() <= 28);
        }
        QVERIFY(keywords.size() > folded.size()); // some differ only in case
        bool crlf = false, accented = false;
        for (const AuthorRow& a : data.authors) {
            crlf = crlf || a.bio.contains("\r\n");
            accented = accented || a.bio.contains(QStringLiteral("Malmö"));
            // Text from the source's UTF-8 words, never those bytes read one by one as Latin-1.
            QVERIFY2(!a.bio.contains(QChar(0xC3)), qPrintable(a.bio));
        }
        QVERIFY(crlf);
        QVERIFY(accented);
        for (const ArticleRow& a : data.articles)
            QVERIFY2(!a.title.contains(QChar(0xC3)), qPrintable(a.title));
        // A second, separate call has to arrive at the same last title.
        QCOMPARE(demoCollectionData().articles.last().title, data.articles.last().title); // deterministic
    }

    void demoCollectionOnDisk()
    {
        QTemporaryDir dir;
        writeDemoCollection(dir.path());
        const IniFile ini = IniFile::load(dir.filePath("vantrycd.ini"));
        // Relative places, so that a copy or a disc of the demo works wherever it lies.
        QCOMPARE(ini.value("Vantry", "PdfFiles").value_or(QString()), QString("PDF/"));
        QCOMPARE(ini.value("Vantry", "SourceFiles").value_or(QString()), QString("DISKS/"));
        // The settings are read back from the same directory, and their paths are used as they
        // come: file names are appended directly, so each must end in a slash.
        const Settings settings = readSettings(dir.path());
        const QString pdfs = settings.pdfFiles;
        // A missing or unreadable number becomes 0 and fails the range check below.
        const int lastIssue = ini.value("Vantry", "LastIssue").value_or(QString()).toInt();
        QVERIFY(QDir(pdfs).exists());
        QVERIFY(lastIssue > 0 && lastIssue < 44);
        QVERIFY(QFileInfo(pdfs + "0001.PDF").size() > 0);
        QVERIFY(QFile::exists(pdfs + "T009.PDF"));
        QVERIFY(QFile::exists(pdfs + "C014.PDF"));
        // The number after the last issue, padded to three digits: if the last were 43, T044.PDF
        // must not exist.
        QVERIFY(!QFile::exists(pdfs + QStringLiteral("T%1.PDF").arg(lastIssue + 1, 3, 10, QLatin1Char('0'))));
        QFile pdf(pdfs + "0001.PDF");
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes, so a file that merely has the right name and
        // some content does not pass.
        QVERIFY(pdf.read(5) == "%PDF-");
        const QString disks = settings.sourceFiles;
        QVERIFY(QDir(disks + "ISSUE01/TIPTRIX").exists());
        QVERIFY(QDir(disks + "ISSUE01/CLINIC").exists());
        QVERIFY(QDir(dir.filePath("$$TEMP")).exists());
        QVERIFY(!ini.value("Vantry", "Acrobat").value_or(QString()).isEmpty());
    }
};

QTEST_MAIN(CollectionBuildTest)
#include "test_collection_build.moc"
