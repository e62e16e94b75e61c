// `build` against hostile and faulty CSV input, through the built tool: a
// device, a FIFO without a writer, a directory, endless standard input, fields
// and records past their bounds, values the tables must not hold. Each is
// refused at once with its file, line and field, and DIR stays as it was.
#include "BuiltTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vantry::testing;

namespace {

// Gives `build` one bad CSV file beside two good ones, row by row, and expects exit status 1, a
// message that names the place, and an output directory equal to what it was. initTestCase writes
// the good files, the FIFO and the directory into work_; refused_data says which option gets the
// bad input and refused() makes the command line from that. The last test covers the use of - for
// standard input, once accepted and once given twice.
const QByteArray ArticleHeader =
    "Article ID,Article Type,Directory,Title,Author 1,Author 2,Author 3,Issue #,Page Number,Summary\n";
const QByteArray GoodArticle = "1,Tip,,A title,1,0,0,1,4,A summary\n";

} // namespace

// The rows share work_, and bad.csv in it is rewritten by each row that names it, so no row can
// count on what another left there.
class ToolCsvInputTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString csv(const QString& name) const { return work_.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        write(csv("articles.csv"), ArticleHeader + GoodArticle);
        // The quoted bio holds a line end. The build in standardInputServesOneFile accepts it,
        // while the same thing in a title is refused, so the rule depends on the field.
        write(csv("authors.csv"), "AUTHOR ID,NAME,Bio & E-mail address\n1,Ann,\"Writes.\r\nann@example.org\"\n");
        write(csv("keywords.csv"), "Article ID,Keyword\n1,Grid\n");
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does here; a build that simply opened it would hang.
        QVERIFY(::mkfifo(QFile::encodeName(csv("fifo.csv")).constData(), 0600) == 0);
        QVERIFY(QDir().mkdir(csv("directory.csv")));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("option");      // which file is the bad one
        QTest::addColumn<QString>("file");        // its path, "-" for standard input
        QTest::addColumn<QByteArray>("content");  // written to bad.csv when `file` is bad.csv
        QTest::addColumn<QString>("input");       // standard input
        QTest::addColumn<QString>("message");
        const QByteArray none;
        // 1048577 bytes, one more than the bound of 1 MiB.
        const QByteArray longField(1024 * 1024 + 1, 'x');
        // Four of the long fields bring the record to 3686409 bytes, still under 4 MiB (4194304);
        // the fifth crosses it. After the ID and the type that fifth field is Author 3, which is
        // why the message names it.
        QByteArray longRecord = "1,Tip";
        for (int i = 0; i < 5; ++i) // each field within its bound, the record past its own
            longRecord += "," + QByteArray(900 * 1024, 'y');
        QTest::newRow("/dev/zero") << "articles" << "/dev/zero" << none << "" << "/dev/zero: a device, not a regular file";
        QTest::newRow("FIFO without a writer") << "authors" << csv("fifo.csv") << none << "" << "fifo.csv: a FIFO, not a regular file";
        QTest::newRow("directory") << "keywords" << csv("directory.csv") << none << "" << "directory.csv: a directory, not a regular file";
        // As a path /dev/zero is refused for being a device, but behind - it is read, so its first
        // byte has to stop the build. The message numbers the field because no header has given it
        // a name yet.
        QTest::newRow("standard input from /dev/zero")
            << "articles" << "-" << none << "/dev/zero" << "standard input, line 1, field 1: a NUL byte";
        QTest::newRow("field over 1 MiB") << "articles" << "bad.csv" << ArticleHeader + "1,Tip,,T,1,0,0,1,4," + longField + "\n"
                                          << "" << "bad.csv, line 2, field \"Summary\": the field is longer than 1 MiB";
        QTest::newRow("record over 4 MiB") << "articles" << "bad.csv" << ArticleHeader + longRecord << ""
                                           << "bad.csv, line 2, field \"Author 3\": the record is longer than 4 MiB";
        // The length is spelled out because a QByteArray made from a plain literal would end at
        // the NUL; 23 bytes reach to the final line feed.
        QTest::newRow("NUL in a title") << "articles" << "bad.csv" << ArticleHeader + QByteArray("1,Tip,,A\0B,1,0,0,1,4,s\n", 23)
                                        << "" << "bad.csv, line 2, field \"Title\": a NUL byte";
        QTest::newRow("control character") << "authors" << "bad.csv"
                                            << QByteArray("AUTHOR ID,NAME,Bio & E-mail address\n1,A\x1b[31mB,\n") << ""
                                            << "bad.csv, line 2, field \"NAME\": the control character 0x1b";
        QTest::newRow("not UTF-8") << "articles" << "bad.csv" << ArticleHeader + GoodArticle + "2,Tip,,Caf\xe9,1,0,0,1,5,s\n" << ""
                                   << "bad.csv, line 3, field \"Title\": the text is not UTF-8";
        QTest::newRow("negative issue") << "articles" << "bad.csv" << ArticleHeader + "1,Tip,,T,1,0,0,-3,4,s\n" << ""
                                        << "bad.csv, line 2, field \"Issue #\": -3 is below 1";
        QTest::newRow("issue 0") << "articles" << "bad.csv" << ArticleHeader + "1,Tip,,T,1,0,0,0,4,s\n" << ""
                                 << "bad.csv, line 2, field \"Issue #\": 0 is below 1";
        QTest::newRow("negative page") << "articles" << "bad.csv" << ArticleHeader + "1,Tip,,T,1,0,0,1,-4,s\n" << ""
                                       << "bad.csv, line 2, field \"Page Number\": -4 is below 0";
        // An article's author column may be 0, as the good row's second and third are, so its
        // lower bound is 0; an AUTHOR ID starts at 1, as the next row shows.
        QTest::newRow("negative author") << "articles" << "bad.csv" << ArticleHeader + "1,Tip,,T,-1,0,0,1,4,s\n" << ""
                                         << "bad.csv, line 2, field \"Author 1\": -1 is below 0";
        QTest::newRow("author id 0") << "authors" << "bad.csv" << QByteArray("AUTHOR ID,NAME,Bio & E-mail address\n0,A,\n") << ""
                                     << "bad.csv, line 2, field \"AUTHOR ID\": 0 is below 1";
        // The header ends in a line feed, which is trimmed so that an eleventh name can follow on
        // the same line. Title and title count as one name, so case makes no difference.
        QTest::newRow("a field named twice") << "articles" << "bad.csv" << ArticleHeader.trimmed() + ",title\n" + GoodArticle.trimmed() + ",x\n"
                                             << "" << "bad.csv, line 1: the header names the field \"title\" twice (fields 4 and 11)";
        QTest::newRow("line end in a title") << "articles" << "bad.csv" << ArticleHeader + "1,Tip,,\"Two\nlines\",1,0,0,1,4,s\n"
                                             << "" << "bad.csv, line 2, field \"Title\": a line end in a one-line field";
        QTest::newRow("empty file") << "keywords" << "bad.csv" << QByteArray() << "" << "bad.csv: no header line";
    }

    void refused()
    {
        QFETCH(QString, option);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, input);
        QFETCH(QString, message);
        // Other rows carry a complete path or -, which goes to the tool as it is.
        if (file == "bad.csv") {
            write(csv("bad.csv"), content);
            file = csv("bad.csv");
        }
        QTemporaryDir out;
        // A build that replaced the table before it had read all of its input would show up in the
        // comparison at the end.
        write(out.filePath("ARTICLE.DB"), "the table that was there");
        const QByteArray before = treeDigest(out.path());
        QStringList args{"build"};
        // All three options are given in every row, so the bad file is the only thing wrong: with
        // option authors, --authors gets it while --articles and --keywords get their good files.
        for (const QString name : {"articles", "authors", "keywords"})
            args << "--" + name << (name == option ? file : csv(name + ".csv"));
        args << out.path();
        ToolOptions options;
        options.standardInput = input;
        // Endless input would keep a build that does not refuse it running, so the run gets 30
        // seconds.
        options.timeLimitMs = 30000;
        const ToolRun run = runBuiltTool(args, options);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(treeDigest(out.path()), before);
    }

    void standardInputServesOneFile()
    {
        QTemporaryDir out;
        ToolOptions options;
        options.standardInput = csv("keywords.csv");
        const ToolRun run = runBuiltTool({"build", "--articles", csv("articles.csv"), "--authors", csv("authors.csv"),
                                          "--keywords", "-", out.path()},
                                         options);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains("Wrote 1 articles, 1 authors and 1 keywords"), qPrintable(run.out));
        // Two options cannot share one stream. This is a mistake in the command line and not in
        // the data, hence status 2 where refused() expects 1.
        const ToolRun twice = runBuiltTool({"build", "--articles", "-", "--authors", "-", "--keywords", csv("keywords.csv"),
                                            out.path()});
        QCOMPARE(twice.status, 2);
        QVERIFY2(twice.err.contains("only one of the three files can be -"), qPrintable(twice.err));
    }
};

QTEST_GUILESS_MAIN(ToolCsvInputTest)
#include "test_tool_csv_input.moc"
