// `text` through the built tool on hostile and broken PDFs made here: a page
// tree that contains itself, a tree that claims ten million pages, a content
// stream that expands past the text bound, an encrypted document, a FIFO, a
// directory, a file that is no PDF. Each is skipped and named on standard
// error with its reason, the exit status says so, and the good document's text is in
// the index, its hyphenated word joined. Interrupted, it leaves no part file
// behind, or one the next run removes; read in parallel, the index is the same.
#include "BuiltTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/stat.h>

using namespace vantry::testing;

namespace {

// A PDF of the objects given, numbered from 1, the first the catalog.
QByteArray pdfFile(const QList<QByteArray>& objects, const QByteArray& trailerExtra = {})
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra + ">>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray stream(const QByteArray& data, bool deflated = false)
{
    if (!deflated)
        return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    const QByteArray zlib = qCompress(data, 9).mid(4); // without Qt's length in front
    return "<< /Length " + QByteArray::number(zlib.size()) + " /Filter /FlateDecode >>\nstream\n" + zlib + "\nendstream";
}

const QByteArray Font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
const QByteArray Catalog = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray Text = "BT /F1 12 Tf 72 700 Td (Alpha words about the environ-) Tj 0 -14 Td (ment of grids) Tj ET";

QByteArray page(int parent, int contents, int font)
{
    return "<< /Type /Page /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 "
           + QByteArray::number(font) + " 0 R >> >> /Contents " + QByteArray::number(contents) + " 0 R >>";
}

QByteArray onePage(const QByteArray& content, bool deflated = false, const QByteArray& trailerExtra = {})
{
    return pdfFile({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page(2, 4, 5), stream(content, deflated), Font},
                   trailerExtra);
}

// Seven levels of Pages nodes, each with ten kids that are all the next level's node.
QByteArray pageCountBomb()
{
    QList<QByteArray> objects{Catalog};
    const int levels = 7;
    for (int level = 0; level < levels; ++level) {
        const QByteArray kid = QByteArray::number(level + 3) + " 0 R ";
        objects.append("<< /Type /Pages /Kids [" + kid.repeated(10) + "] /Count " + QByteArray::number(qint64(std::pow(10, levels - level))) + " >>");
    }
    objects.append(page(levels + 1, levels + 3, levels + 4));
    objects.append(stream(Text));
    objects.append(Font);
    return pdfFile(objects);
}

} // namespace

class ToolTextBoundsTest : public QObject {
    Q_OBJECT

    QTemporaryDir work_;

    // A collection of `count` articles of issue 1, their PDFs in PDF/.
    QString collection(const QString& name, int count) const
    {
        const QString dir = work_.filePath(name);
        QByteArray articles = "Article ID,Article Type,Directory,Title,Author 1,Author 2,Author 3,Issue #,Page Number,Summary\n";
        for (int id = 1; id <= count; ++id)
            articles += QByteArray::number(id) + ",Article,,Article " + QByteArray::number(id) + ",1,0,0,1," + QByteArray::number(id) + ",s\n";
        write(dir + ".articles.csv", articles);
        write(dir + ".authors.csv", "AUTHOR ID,NAME,Bio & E-mail address\n1,Ann,\n");
        write(dir + ".keywords.csv", "Article ID,Keyword\n1,Grid\n");
        const ToolRun run = runBuiltTool({"build", "--articles", dir + ".articles.csv", "--authors", dir + ".authors.csv",
                                          "--keywords", dir + ".keywords.csv", dir});
        if (run.status != 0)
            qWarning("%s", qPrintable(run.err));
        write(dir + "/vantrycd.ini", "[Vantry]\nPdfFiles=PDF/\nSourceFiles=DISKS/\nLastIssue=1\n");
        QDir().mkpath(dir + "/PDF");
        return dir;
    }

    static QString pdf(const QString& dir, int id) { return QStringLiteral("%1/PDF/%2.PDF").arg(dir).arg(id, 4, 10, QLatin1Char('0')); }

    // Far more than a good document needs: a run with one stays short.
    static int timeBound() { return 10 * qMax(1, qEnvironmentVariableIntValue("VANTRY_TIME_SCALE")); }

    static ToolOptions bounded(int seconds = timeBound())
    {
        ToolOptions options;
        options.environment = {"VANTRY_PDF_SECONDS=" + QString::number(seconds), "VANTRY_PDF_CHARACTERS=1000000"};
        return options;
    }

    static QByteArray loopingPageTree() { return pdfFile({Catalog, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}); }

private slots:
    void initTestCase() { QVERIFY(work_.isValid()); }

    void hostileDocumentsAreSkippedWithTheirReasons()
    {
        const QString dir = collection("hostile", 9);
        write(pdf(dir, 1), onePage(Text));
        write(pdf(dir, 2), onePage("BT /F1 12 Tf 72 700 Td (A second article) Tj ET"));
        write(pdf(dir, 3), pageCountBomb());
        // One content stream of 120,000 characters, deflated to a few hundred bytes, on each of 20 pages.
        write(pdf(dir, 4), pdfFile({Catalog, "<< /Type /Pages /Kids [" + QByteArray("3 0 R ").repeated(20) + "] /Count 20 >>", page(2, 4, 5),
                                    stream("BT /F1 1 Tf 0 0 Td " + QByteArray("(" + QByteArray(30000, 'x') + ") Tj ").repeated(4) + "ET", true),
                                    Font}));
        // The standard security handler with a user password that the empty one does not match.
        write(pdf(dir, 5), onePage(Text, false,
                                   "/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <" + QByteArray(64, 'a') + "> /U <"
                                       + QByteArray(64, 'b') + "> >> /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>] "));
        QVERIFY(::mkfifo(QFile::encodeName(pdf(dir, 6)).constData(), 0600) == 0);
        QVERIFY(QDir().mkdir(pdf(dir, 7)));
        write(pdf(dir, 9), "not a PDF at all");
        QVERIFY(QFileInfo(pdf(dir, 3)).size() < 2000 && QFileInfo(pdf(dir, 4)).size() < 2000);

        const ToolRun run = runBuiltTool({"text", dir}, bounded());
        QCOMPARE(run.status, 1);
        const QString pdfDir = QDir::toNativeSeparators(dir + "/PDF/");
        for (const QString& line : QStringList{"0003.PDF: over the page bound (10000000 pages, at most 10000)",
                                    "0004.PDF: over the text bound (more than 1000000 characters by page ",
                                    "0005.PDF: encrypted", "0006.PDF: not a regular file", "0007.PDF: not a regular file",
                                    "0009.PDF: the file is not a readable PDF"})
            QVERIFY2(run.err.contains("vantry-collection: " + pdfDir + line), qPrintable(line + "\n" + run.err));
        QVERIFY2(run.err.contains("6 of 9 documents could not be read"), qPrintable(run.err));
        QVERIFY2(!run.out.contains("0002.PDF"), qPrintable(run.out)); // failures are not on standard output
        // A missing one is the collection's state, which check reports too: a note on standard output.
        QVERIFY2(run.out.contains("Missing PDFs, their articles have no text (1):\n  " + pdfDir + "0008.PDF"), qPrintable(run.out));

        // The good document is in, its word hyphenated at the line end joined.
        const ToolRun found = runBuiltTool({"find", dir, "environment"});
        QCOMPARE(found.status, 0);
        QVERIFY2(found.out.startsWith("1\t1\tArticle 1\t") && found.out.contains("the environment of grids"), qPrintable(found.out));
        for (const QString& entry : treeOf(dir))
            QVERIFY2(!entry.endsWith(".part"), qPrintable(entry));
    }

    // A page tree that contains itself keeps its worker busy until the time
    // bound ends it: long by construction, so the shortest bound will do.
    void aLoopingDocumentMeetsTheTimeBound()
    {
        const QString dir = collection("looping", 1);
        write(pdf(dir, 1), loopingPageTree());
        const ToolRun run = runBuiltTool({"text", dir}, bounded(1));
        QCOMPARE(run.status, 1);
        const QString pdfDir = QDir::toNativeSeparators(dir + "/PDF/");
        QVERIFY2(run.err.contains("vantry-collection: " + pdfDir + "0001.PDF: over the time bound (1 s"), qPrintable(run.err));
        QVERIFY2(run.err.contains("1 of 1 documents could not be read"), qPrintable(run.err));
        for (const QString& entry : treeOf(dir))
            QVERIFY2(!entry.endsWith(".part"), qPrintable(entry));
    }

    void interrupted_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }

    // A page tree that loops keeps a worker busy until the tool is ended.
    void interrupted()
    {
        QFETCH(int, signal);
        const QString dir = collection(QStringLiteral("interrupted-%1").arg(signal), 2);
        write(pdf(dir, 1), onePage(Text));
        write(pdf(dir, 2), loopingPageTree());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTRY_PDF_SECONDS", "600");
        tool.setProcessEnvironment(env);
        tool.start(builtToolPath(), {"text", dir});
        QVERIFY(tool.waitForStarted());
        // Its worker is the tool run again on the looping document.
        const auto workers = [&] {
            QProcess ps;
            ps.start("pgrep", {"-P", QString::number(tool.processId()), "-f", "pdf-text-worker"});
            ps.waitForFinished();
            return QString::fromLatin1(ps.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        };
        // The good document is read, so the looping one has its worker too.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir + "/TEXT.XDB.build.part") && workers().size() >= 1, 30000);
        const QStringList started = workers();
        ::kill(pid_t(tool.processId()), signal);
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QCOMPARE(tool.exitCode(), signal);
        const auto gone = [](const QString& pid) { return !readAll("/proc/" + pid + "/cmdline").contains("pdf-text-worker"); };
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(started.begin(), started.end(), gone), 30000);
        QCOMPARE(QFileInfo::exists(dir + "/TEXT.XDB.build.part"), signal == SIGKILL);
        if (signal == SIGKILL) {
            const ToolRun check = runBuiltTool({"check", dir});
            QVERIFY2(check.out.contains("TEXT.XDB.build.part"), qPrintable(check.out));
        }
        // The next run removes what the kill left (the looping document mended,
        // so that it does not wait out a time bound).
        write(pdf(dir, 2), onePage(Text));
        const ToolRun again = runBuiltTool({"text", dir}, bounded());
        QCOMPARE(again.status, 0);
        QVERIFY(QFileInfo::exists(dir + "/TEXT.XDB"));
        for (const QString& entry : treeOf(dir))
            QVERIFY2(!entry.endsWith(".part"), qPrintable(entry));
    }

    // One worker or several: the same index, as Find reads it.
    void parallelReadingGivesTheSameIndex()
    {
        const QString dir = work_.filePath("demo");
        QCOMPARE(runBuiltTool({"demo", dir}).status, 0);
        QStringList answers[2];
        for (int run = 0; run < 2; ++run) {
            ToolOptions options;
            options.environment = {run == 0 ? "VANTRY_PDF_WORKERS=1" : "VANTRY_PDF_WORKERS=8"};
            const ToolRun text = runBuiltTool({"text", "--full", dir}, options);
            QCOMPARE(text.status, 0);
            for (const QString word : {"grid", "printer", "window", "data", "file", "the"})
                answers[run].append(runBuiltTool({"find", dir, word}).out);
        }
        QCOMPARE(answers[1], answers[0]);
        QVERIFY(answers[0].join(QString()).count('\n') > 20);
    }
};

QTEST_GUILESS_MAIN(ToolTextBoundsTest)
#include "test_tool_text_bounds.moc"
