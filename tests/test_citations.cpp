// Citations in each format, every record read back by a parser and compared field by field.
#include "FixtureCollection.h"
#include "collection/CiteCommand.h"
#include "core/Citation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Articles with awkward names and titles are turned into RIS, BibTeX and plain references, and
// what comes out is read back and compared with what went in. RIS is read by a strict parser here,
// BibTeX by a Python script in one call for all articles. The records() rows collect their
// articles and expected values in members that bibtexParsesBack() then uses, so records() must be
// declared, and so run, before it. The last tests drive the cite command on a small collection on
// disk. Articles travel through the test tables as a metatype.
Q_DECLARE_METATYPE(vantry::CitedArticle)

using namespace vantry;

namespace {

// One parsed record: its tag and value pairs in file order, with the opening TY and closing ER
// included, so that order and repeated tags can be checked.
struct RisEntry {
    QList<QPair<QString, QString>> lines;
    // Gives every value of a repeatable tag in file order, such as one AU for each author, and an
    // empty list when the tag is absent.
    QStringList all(const QString& tag) const
    {
        QStringList out;
        for (const auto& [t, v] : lines)
            if (t == tag)
                out << v;
        return out;
    }
    // For tags that must occur exactly once. Otherwise the result is text such as "<0 times>" or
    // "<2 times>", which fails the comparison and shows the count in its message.
    QString one(const QString& tag) const
    {
        const QStringList values = all(tag);
        return values.size() == 1 ? values.first() : QStringLiteral("<%1 times>").arg(values.size());
    }
};

// Strict: every line "XX  - value", a record from TY to ER, nothing outside one.
QList<RisEntry> readRis(const QString& text, QString& error)
{
    // A tag is a capital followed by a capital or digit, so T2 fits. The value may be empty, as in
    // the closing "ER  - ".
    static const QRegularExpression line(QStringLiteral("^([A-Z][A-Z0-9])  - (.*)$"));
    QList<RisEntry> entries;
    bool open = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Blank lines pass between records, and as the last piece, since a text ending in a
        // newline splits into one extra empty string. A blank line inside a record goes on to the
        // match and is an error.
        if (lines[i].isEmpty() && (i == lines.size() - 1 || !open))
            continue;
        const auto m = line.match(lines[i]);
        if (!m.hasMatch()) {
            error = QStringLiteral("line %1 is no RIS line: %2").arg(i + 1).arg(lines[i]);
            return {};
        }
        const QString tag = m.captured(1);
        // True in the two forbidden cases: TY while a record is open, and any other tag while none
        // is. It also guarantees that entries is not empty when last() is used below.
        if ((tag == QLatin1String("TY")) == open) {
            error = QStringLiteral("line %1: TY inside a record or a field outside one").arg(i + 1);
            return {};
        }
        if (tag == QLatin1String("TY"))
            entries.append(RisEntry{}), open = true;
        else if (tag == QLatin1String("ER"))
            open = false;
        // Runs for ER as well, after open is cleared, so ER is the last line of a complete record.
        entries.last().lines.append({tag, m.captured(2)});
    }
    // Here the entries are still returned, unlike for the errors above, so a caller has to look at
    // error before using them.
    if (open)
        error = QStringLiteral("the last record has no ER");
    return entries;
}

// Exactly 100 characters, which records() verifies. The comma and the lower-case "von" are marks
// by which BibTeX splits a name into parts, yet the name must come back whole.
QString longName()
{
    return QStringLiteral("Bartholomew Alexander Maximilian Fitzgerald-Worthington von Habsburg-Lothringen und Ötztal, the 3rd!");
}

} // namespace

class CitationsTest : public QObject {
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void referenceLine_data();
    void referenceLine();
    void bibtexParsesBack();
    void citeCommand_data();
    void citeCommand();
    void citeCommandRejectsBadArguments();

private:
    // These three lists run in parallel: index i is the same article in each. A row is added only
    // after all its RIS checks have passed.
    QList<CitedArticle> cases_;
    QStringList titles_; // as they read back: on one line
    QStringList dates_;  // "April 1995"
};

void CitationsTest::records_data()
{
    QTest::addColumn<CitedArticle>("article");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("page");

    // The title is given twice, as stored and as it should read back, because line breaks do not
    // survive. An empty pageText means that no page may be written.
    auto row = [](const char* name, qint64 id, qint64 issue, qint64 page, const QString& type, const QString& title,
                  const QStringList& authors, const QString& shownTitle, const char* key, const char* year,
                  const char* month, const char* pageText) {
        CitedArticle a{id, issue, page, type, title, authors};
        QTest::newRow(name) << a << shownTitle << QString::fromLatin1(key) << QString::fromLatin1(year)
                            << QString::fromLatin1(month) << QString::fromLatin1(pageText);
    };
    const QString art = QStringLiteral("Article");
    // The key is "kalmora", the year and the id padded to three digits: id 7 in issue 1 of April
    // 1995 gives kalmora1995-007.
    row("one author", 7, 1, 12, art, QStringLiteral("Getting started"), {QStringLiteral("Ann Smith")},
        QStringLiteral("Getting started"), "kalmora1995-007", "1995", "April", "12");
    row("two authors", 42, 5, 3, art, QStringLiteral("Two hands"), {QStringLiteral("Ann Smith"), QStringLiteral("Bo Li")},
        QStringLiteral("Two hands"), "kalmora1996-042", "1996", "January", "3");
    // A four-digit id is neither cut nor padded: 1234 stays 1234. Issue 16 falls in December 1996,
    // eleven months after issue 5 in January.
    row("three authors", 1234, 16, 88, QStringLiteral("Review"), QStringLiteral("Three voices"),
        {QStringLiteral("A One"), QStringLiteral("B Two"), QStringLiteral("C Three")}, QStringLiteral("Three voices"),
        "kalmora1996-1234", "1996", "December", "88");
    // With no authors, RIS must have no AU line at all, rather than one with an empty value.
    row("no author", 3, 4, 50, QStringLiteral("Misc"), QStringLiteral("Letters"), {}, QStringLiteral("Letters"),
        "kalmora1995-003", "1995", "November", "50");
    // The emoji lies outside the basic plane and takes two UTF-16 units, so splitting the text by
    // unit would damage it.
    row("non-ASCII", 9, 30, 7, art, QStringLiteral("Über Größe – ñ 東京 😀"),
        {QStringLiteral("Jörg Müller"), QStringLiteral("Zoë Ångström")}, QStringLiteral("Über Größe – ñ 東京 😀"),
        "kalmora1998-009", "1998", "February", "7");
    // The lone closing brace comes before its opening one, so an unescaped copy would end the
    // BibTeX field early. In the C++ literal each pair of backslashes is one in the title.
    const QString specials = QStringLiteral("{Curly} } { 100% & #1 _x_ back\\slash \\\\ ~ ^ $5 \"quoted\" 'single'");
    row("braces and specials", 10, 2, 9, art, specials, {QStringLiteral("Ann Smith")}, specials, "kalmora1995-010",
        "1995", "July", "9");
    // Copied as it is, the backslash would stand right before the brace that closes the BibTeX
    // field and escape it.
    row("a lone backslash at the end", 11, 2, 9, art, QStringLiteral("Ends in \\"), {}, QStringLiteral("Ends in \\"),
        "kalmora1995-011", "1995", "July", "9");
    // The row does store 345 in its page field, but for the type Disk that number must not appear
    // as a page.
    row("Disk row has no page", 12, 3, 345, QStringLiteral("Disk"), QStringLiteral("Utilities disk"),
        {QStringLiteral("Ann Smith")}, QStringLiteral("Utilities disk"), "kalmora1995-012", "1995", "September", "");
    row("100-character name", 13, 6, 1, art, QStringLiteral("Long names"), {longName()}, QStringLiteral("Long names"),
        "kalmora1996-013", "1996", "February", "1");
    // BibTeX separates authors with the word "and", so unprotected this pair would be read back as
    // three people.
    row("a name holding and", 14, 6, 1, art, QStringLiteral("Duo"), {QStringLiteral("Tom and Jerry"), QStringLiteral("Ann Smith")},
        QStringLiteral("Duo"), "kalmora1996-014", "1996", "February", "1");
    row("specials in names", 16, 7, 2, art, QStringLiteral("Credits"),
        {QStringLiteral("Smith_&_Sons {Ltd} 50%"), QStringLiteral("~tilde^ #1 $ \\")}, QStringLiteral("Credits"),
        "kalmora1996-016", "1996", "March", "2");
    // The pair \r\n becomes one space, not two, and so does the tab. A raw break would split the
    // RIS value over two lines.
    row("line breaks in the title", 15, 6, 1, art, QStringLiteral("First line\r\nsecond\tline"), {},
        QStringLiteral("First line second line"), "kalmora1996-015", "1996", "February", "1");
}

void CitationsTest::records()
{
    QFETCH(CitedArticle, article);
    QFETCH(QString, title);
    QFETCH(QString, key);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, page);
    QCOMPARE(longName().size(), 100);
    QCOMPARE(citationKey(article), key);

    QString error;
    const QList<RisEntry> ris = readRis(risRecord(article), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(ris.size(), 1);
    const RisEntry& e = ris.first();
    QCOMPARE(e.one(QStringLiteral("TY")), QStringLiteral("MGZN"));
    // Compares number and order of the authors, not just their names.
    QCOMPARE(e.all(QStringLiteral("AU")), article.authors);
    QCOMPARE(e.one(QStringLiteral("TI")), title);
    QCOMPARE(e.one(QStringLiteral("T2")), MagazineName);
    QCOMPARE(e.one(QStringLiteral("IS")), QString::number(article.issue));
    QCOMPARE(e.one(QStringLiteral("PY")), year);
    QVERIFY(e.one(QStringLiteral("DA")).startsWith(year + QLatin1Char('/')));
    // Uses all() because the tag may rightly be absent: a Disk row expects the empty list, where
    // one() would give "<0 times>".
    QCOMPARE(e.all(QStringLiteral("SP")), page.isEmpty() ? QStringList() : QStringList{page});
    QCOMPARE(e.one(QStringLiteral("ID")), key);
    QCOMPARE(e.lines.last().first, QStringLiteral("ER"));

    // Kept for the BibTeX round trip, which runs all of them through one parser call.
    cases_.append(article);
    titles_.append(title);
    dates_.append(month + QLatin1Char(' ') + year);
}

void CitationsTest::referenceLine_data()
{
    QTest::addColumn<CitedArticle>("article");
    QTest::addColumn<QString>("line");
    // The rows cover the optional parts: without authors the line starts at the title with no
    // colon, and a Disk row ends after the date with no page.
    QTest::newRow("two authors") << CitedArticle{7, 1, 12, QStringLiteral("Article"), QStringLiteral("Getting started"),
                                                 {QStringLiteral("Ann Smith"), QStringLiteral("Bo Li")}}
                                 << QStringLiteral("Ann Smith, Bo Li: Getting started. The Kalmora, issue 1 (April 1995), p. 12.");
    QTest::newRow("no author") << CitedArticle{3, 17, 5, QStringLiteral("Tip"), QStringLiteral("Tips"), {}}
                               << QStringLiteral("Tips. The Kalmora, issue 17 (January 1997), p. 5.");
    QTest::newRow("Disk row") << CitedArticle{12, 3, 345, QStringLiteral("Disk"), QStringLiteral("Tools"),
                                              {QStringLiteral("Jörg Müller")}}
                              << QStringLiteral("Jörg Müller: Tools. The Kalmora, issue 3 (September 1995).");
}

void CitationsTest::referenceLine()
{
    QFETCH(CitedArticle, article);
    QFETCH(QString, line);
    // The namespace is needed: inside the class the plain name means this test method.
    QCOMPARE(vantry::referenceLine(article), line);
}

void CitationsTest::bibtexParsesBack()
{
    // The list is empty when this test is run alone or when no row of records() passed.
    QVERIFY(!cases_.isEmpty());
    // Debian's interpreter, which has the parser package, before whatever else is on the path.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to read BibTeX back");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile bib(dir.filePath(QStringLiteral("all.bib")));
    QVERIFY(bib.open(QIODevice::WriteOnly));
    for (const CitedArticle& a : std::as_const(cases_))
        bib.write((bibtexRecord(a) + QLatin1Char('\n')).toUtf8());
    // Closing writes the buffer out, so the other process sees the whole file.
    bib.close();

    QProcess reader;
    // VANTRY_SOURCE_DIR must be set in the environment; if it is not, the path starts at "/tests"
    // and the script is not found there.
    reader.start(python, {qEnvironmentVariable("VANTRY_SOURCE_DIR") + QStringLiteral("/tests/scripts/read_bibtex.py"),
                          bib.fileName()});
    // Waits for up to a minute. The result is also false if the interpreter did not start.
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonArray entries = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    // Checked before the loop, which pairs entries and cases by index and so also relies on the
    // script keeping the file's order.
    QCOMPARE(entries.size(), cases_.size());
    for (int i = 0; i < cases_.size(); ++i) {
        const CitedArticle& a = cases_[i];
        const QJsonObject e = entries[i].toObject();
        const QString what = citationKey(a);
        QCOMPARE(e[QStringLiteral("ID")].toString(), what);
        QCOMPARE(e[QStringLiteral("ENTRYTYPE")].toString(), QStringLiteral("article"));
        QStringList authors;
        for (const QJsonValue& v : e[QStringLiteral("author")].toArray())
            authors << v.toString();
        QCOMPARE(authors, a.authors);
        QCOMPARE(e[QStringLiteral("title")].toString(), titles_[i]);
        // Read back right is not enough: a bare % or & would still break the typesetting.
        QCOMPARE(e[QStringLiteral("unescaped")].toArray(), QJsonArray());
        QCOMPARE(e[QStringLiteral("journal")].toString(), MagazineName);
        QCOMPARE(e[QStringLiteral("number")].toString(), QString::number(a.issue));
        QCOMPARE(e[QStringLiteral("month")].toString() + QLatin1Char(' ') + e[QStringLiteral("year")].toString(), dates_[i]);
        // The pages field must be there for every type except Disk, and absent for Disk, whatever
        // page the row stores.
        QCOMPARE(e.contains(QStringLiteral("pages")), a.type != QLatin1String("Disk"));
        if (a.type != QLatin1String("Disk"))
            QCOMPARE(e[QStringLiteral("pages")].toString(), QString::number(a.page));
    }
}

void CitationsTest::citeCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    // The filters are told apart by these two lines: issue 3 matches only the second, author 1
    // only the first. Without a format option the output is text.
    const QString first = QStringLiteral("Ann Smith, Jörg Müller: Grids & {braces}. The Kalmora, issue 2 (July 1995), p. 4.\n");
    const QString second = QStringLiteral("Jörg Müller: Tools. The Kalmora, issue 3 (September 1995).\n");
    QTest::newRow("all, as text") << QStringList{} << first + second;
    QTest::newRow("by issue") << QStringList{QStringLiteral("--issue"), QStringLiteral("3")} << second;
    QTest::newRow("by author") << QStringList{QStringLiteral("--author-id"), QStringLiteral("1"), QStringLiteral("--format"),
                                              QStringLiteral("text")}
                               << first;
    // An empty result is no error: the output is empty and the test still expects status 0.
    QTest::newRow("nothing matches") << QStringList{QStringLiteral("--issue"), QStringLiteral("9")} << QString();
    // The type is kept in M3 and there is no SP line, as this is a Disk row with no page to cite.
    QTest::newRow("RIS") << QStringList{QStringLiteral("--format"), QStringLiteral("ris"), QStringLiteral("--issue"), QStringLiteral("3")}
                         << QStringLiteral("TY  - MGZN\nAU  - Jörg Müller\nTI  - Tools\nT2  - The Kalmora\nJO  - The Kalmora\n"
                                           "IS  - 3\nPY  - 1995\nDA  - 1995/09//\nM3  - Disk\nID  - kalmora1995-002\nER  - \n");
    // Shows the escaping in full: the ampersand gets a backslash, while a brace becomes a command
    // followed by {}, which keeps it apart from the letters after it.
    QTest::newRow("BibTeX") << QStringList{QStringLiteral("--format"), QStringLiteral("bibtex"), QStringLiteral("--type"), QStringLiteral("Article")}
                            << QStringLiteral("@article{kalmora1995-001,\n  author = {Ann Smith and Jörg Müller},\n"
                                              "  title = {Grids \\& \\textbraceleft{}braces\\textbraceright{}},\n  journal = {The Kalmora},\n  number = {2},\n"
                                              "  month = {July},\n  year = {1995},\n  pages = {4}\n}\n");
}

void CitationsTest::citeCommand()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    testing::FixtureCollection collection;
    QVERIFY(collection.isValid());
    testing::FixtureArticle grids, tools;
    grids.id = 1;
    grids.title = QStringLiteral("Grids & {braces}");
    grids.issue = 2;
    grids.page = 4;
    grids.author1 = 1;
    grids.author2 = 2;
    tools.id = 2;
    tools.type = QStringLiteral("Disk");
    tools.title = QStringLiteral("Tools");
    tools.issue = 3;
    tools.page = 345;
    tools.author1 = 2;
    // Written in reverse id order, while the expected output has article 1 first, so the command
    // may not simply follow the order of the rows.
    collection.writeArticles({tools, grids});
    collection.writeAuthors({{1, QStringLiteral("Ann Smith"), {}}, {2, QStringLiteral("Jörg Müller"), {}}});
    collection.writeKeywords({{1, QStringLiteral("GRID")}});

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(runCiteCommand(QStringList{collection.path()} + args, out, err), 0);
    // A QTextStream may hold text back, so both are flushed before their strings are compared.
    out.flush();
    err.flush();
    QCOMPARE(errText, QString());
    QCOMPARE(outText, output);
}

void CitationsTest::citeCommandRejectsBadArguments()
{
    // In turn: no directory, an unknown format, an issue that is not a number but SQL text, and an
    // unknown option. Each must give status 2 and a message on the error stream.
    const QList<QStringList> cases = {{},
                                      {QStringLiteral("DIR"), QStringLiteral("--format"), QStringLiteral("endnote")},
                                      {QStringLiteral("DIR"), QStringLiteral("--issue"), QStringLiteral("1) OR (1=1")},
                                      {QStringLiteral("DIR"), QStringLiteral("--colour")}};
    for (const QStringList& args : cases) {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runCiteCommand(args, out, err), 2);
        err.flush();
        QVERIFY(!errText.isEmpty());
    }
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // Help needs no directory and counts as success: status 0, with the text on the normal output.
    QCOMPARE(runCiteCommand({QStringLiteral("--help")}, out, err), 0);
    out.flush();
    QVERIFY2(outText.contains(QStringLiteral("--format")), qPrintable(outText));
}

QTEST_GUILESS_MAIN(CitationsTest)
#include "test_citations.moc"
