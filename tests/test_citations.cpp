// Citations in each format, every record read back by a parser and compared field by field.
#include "FixtureCollection.h"
#include "collection/CiteCommand.h"
#include "core/Citation.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks that magazine article citations survive being written as RIS, BibTeX, CSL JSON, CSV and
// reference lines. One path builds CitedArticle values in table rows and hands them straight to
// the formatting functions; the other writes a fixture collection to disk and runs the cite
// command over it, first in this process and then as the installed tool. RIS is read back by the
// small parser below, while python3 scripts found through VANTRY_SOURCE_DIR read the rest of the
// round trips and answer in JSON. The rows that pass in records are kept in members and become the
// input of bibtexParsesBack, so the two must run in that order.
Q_DECLARE_METATYPE(vantry::CitedArticle)

using namespace vantry;

namespace {

// A list of pairs and not a map, because a tag such as AU or KW may repeat and the order of its
// values is part of what the tests compare.
struct RisEntry {
    QList<QPair<QString, QString>> lines;
    // An absent tag gives an empty list, which is how the SP check tells a record without a page.
    QStringList all(const QString& tag) const
    {
        QStringList out;
        for (const auto& [t, v] : lines)
            if (t == tag)
                out << v;
        return out;
    }
    // For tags that must occur exactly once. Zero or several values give a text such as "<0
    // times>" or "<2 times>", so the comparison in the caller fails and shows the count.
    QString one(const QString& tag) const
    {
        const QStringList values = all(tag);
        return values.size() == 1 ? values.first() : QStringLiteral("<%1 times>").arg(values.size());
    }
};

// Strict: every line "XX  - value", a record from TY to ER, nothing outside one.
QList<RisEntry> readRis(const QString& text, QString& error)
{
    // Two spaces, a hyphen and one more space are all required, so an end line must be "ER  - "
    // with its trailing space; the value itself may be empty.
    static const QRegularExpression line(QStringLiteral("^([A-Z][A-Z0-9])  - (.*)$"));
    QList<RisEntry> entries;
    bool open = false;
    // Splits at line feeds only. Any other separator left in a value stays there and is caught
    // when the field is compared.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The empty piece after the final line feed and blank lines between records are passed
        // over. A blank line inside an open record falls through to the pattern and is an error.
        if (lines[i].isEmpty() && (i == lines.size() - 1 || !open))
            continue;
        const auto m = line.match(lines[i]);
        if (!m.hasMatch()) {
            error = QStringLiteral("line %1 is no RIS line: %2").arg(i + 1).arg(lines[i]);
            return {};
        }
        const QString tag = m.captured(1);
        // Both sides are equal in just the two bad cases: TY while a record is open (true, true)
        // and another tag while none is (false, false).
        if ((tag == QLatin1String("TY")) == open) {
            error = QStringLiteral("line %1: TY inside a record or a field outside one").arg(i + 1);
            return {};
        }
        // The check above lets only TY through while no record is open, so an entry exists before
        // last() is called on the list.
        if (tag == QLatin1String("TY"))
            entries.append(RisEntry{}), open = true;
        else if (tag == QLatin1String("ER"))
            open = false;
        // TY and ER are stored like other fields, which lets a caller check that ER closes the
        // record.
        entries.last().lines.append({tag, m.captured(2)});
    }
    // Unlike the other faults, this one still returns the entries read so far, so callers must
    // look at the error text before they use the list.
    if (open)
        error = QStringLiteral("the last record has no ER");
    return entries;
}

// The comma near the end matters as much as the length: it makes the name count as already
// inverted, so RIS has to repeat it unchanged.
QString longName()
{
    return QStringLiteral("Bartholomew Alexander Maximilian Fitzgerald-Worthington von Habsburg-Lothringen und Ötztal, the 3rd!");
}

} // namespace

// Qt Test runs private slots in the order they are declared, and a slot's _data partner fills its
// rows first. Keep bibtexParsesBack after records; run alone, it stops at its first check because
// nothing has been collected.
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
    void citeCommandLineReadsBack_data();
    void citeCommandLineReadsBack();

private:
    // The three lists grow together at the end of records, so index i means the same article in
    // each. A row that fails returns before the appends and is missing from all three.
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
    QTest::addColumn<QStringList>("risAuthors"); // family name first

    // The page is given twice on purpose: as the number stored in the article and as the text
    // expected in the record. A row without authors leaves risAuthors empty, which means that no
    // AU line may appear.
    auto row = [](const char* name, qint64 id, qint64 issue, qint64 page, const QString& type, const QString& title,
                  const QStringList& authors, const QString& shownTitle, const char* key, const char* year,
                  const char* month, const char* pageText, const QStringList& risAuthors = {}) {
        CitedArticle a{id, issue, page, type, title, authors, {}, {}};
        QTest::newRow(name) << a << shownTitle << QString::fromLatin1(key) << QString::fromLatin1(year)
                            << QString::fromLatin1(month) << QString::fromLatin1(pageText) << risAuthors;
    };
    const QString art = QStringLiteral("Article");
    // The key is built from the year and the id padded to three digits, so id 7 in an issue of
    // 1995 gives kalmora1995-007. The date follows from the issue number alone: here issue 1 is
    // April 1995.
    row("one author", 7, 1, 12, art, QStringLiteral("Getting started"), {QStringLiteral("Ann Smith")},
        QStringLiteral("Getting started"), "kalmora1995-007", "1995", "April", "12", {QStringLiteral("Smith, Ann")});
    // Issue 5 is the first of 1996 in these rows, after issue 4 in November 1995.
    row("two authors", 42, 5, 3, art, QStringLiteral("Two hands"), {QStringLiteral("Ann Smith"), QStringLiteral("Bo Li")},
        QStringLiteral("Two hands"), "kalmora1996-042", "1996", "January", "3",
        {QStringLiteral("Smith, Ann"), QStringLiteral("Li, Bo")});
    // An id of four digits is kept whole: the padding sets a least width and cuts nothing off.
    row("three authors", 1234, 16, 88, QStringLiteral("Review"), QStringLiteral("Three voices"),
        {QStringLiteral("A One"), QStringLiteral("B Two"), QStringLiteral("C Three")}, QStringLiteral("Three voices"),
        "kalmora1996-1234", "1996", "December", "88",
        {QStringLiteral("One, A"), QStringLiteral("Two, B"), QStringLiteral("Three, C")});
    row("no author", 3, 4, 50, QStringLiteral("Misc"), QStringLiteral("Letters"), {}, QStringLiteral("Letters"),
        "kalmora1995-003", "1995", "November", "50");
    // The last character of the title lies outside the 16-bit range and takes two QChars, so a
    // writer that handles them one at a time could break it.
    row("non-ASCII", 9, 30, 7, art, QStringLiteral("Über Größe – ñ 東京 😀"),
        {QStringLiteral("Jörg Müller"), QStringLiteral("Zoë Ångström")}, QStringLiteral("Über Größe – ñ 東京 😀"),
        "kalmora1998-009", "1998", "February", "7", {QStringLiteral("Müller, Jörg"), QStringLiteral("Ångström, Zoë")});
    // The extra closing brace comes before its opening one, so a reader counting depth would end a
    // BibTeX field there if the braces were written bare. RIS has no such escapes and must carry
    // the text unchanged.
    const QString specials = QStringLiteral("{Curly} } { 100% & #1 _x_ back\\slash \\\\ ~ ^ $5 \"quoted\" 'single'");
    row("braces and specials", 10, 2, 9, art, specials, {QStringLiteral("Ann Smith")}, specials, "kalmora1995-010",
        "1995", "July", "9", {QStringLiteral("Smith, Ann")});
    // The backslash is the last character before the field's closing brace in BibTeX, where a bare
    // one would run into that brace.
    row("a lone backslash at the end", 11, 2, 9, art, QStringLiteral("Ends in \\"), {}, QStringLiteral("Ends in \\"),
        "kalmora1995-011", "1995", "July", "9");
    // The article does carry 345 in its page member, yet no page may be written, because the type
    // is Disk.
    row("Disk row has no page", 12, 3, 345, QStringLiteral("Disk"), QStringLiteral("Utilities disk"),
        {QStringLiteral("Ann Smith")}, QStringLiteral("Utilities disk"), "kalmora1995-012", "1995", "September", "",
        {QStringLiteral("Smith, Ann")});
    row("100-character name", 13, 6, 1, art, QStringLiteral("Long names"), {longName()}, QStringLiteral("Long names"),
        "kalmora1996-013", "1996", "February", "1", {longName()}); // a comma: taken as written family name first
    // BibTeX separates authors with the word "and", so this name has to be protected there to come
    // back as one of two authors and not as two of three. RIS keeps it whole as well, and does not
    // invert it.
    row("a name holding and", 14, 6, 1, art, QStringLiteral("Duo"), {QStringLiteral("Tom and Jerry"), QStringLiteral("Ann Smith")},
        QStringLiteral("Duo"), "kalmora1996-014", "1996", "February", "1",
        {QStringLiteral("Tom and Jerry"), QStringLiteral("Smith, Ann")});
    // The last word is taken as the family name even when it is no word: "50%" and the single
    // backslash both move to the front.
    row("specials in names", 16, 7, 2, art, QStringLiteral("Credits"),
        {QStringLiteral("Smith_&_Sons {Ltd} 50%"), QStringLiteral("~tilde^ #1 $ \\")}, QStringLiteral("Credits"),
        "kalmora1996-016", "1996", "March", "2",
        {QStringLiteral("50%, Smith_&_Sons {Ltd}"), QStringLiteral("\\, ~tilde^ #1 $")});
    // Four shapes of name: a particle stays with the family name, a suffix goes behind a second
    // comma, a single word is left alone, and a name that has a comma is taken as already
    // inverted.
    row("particles, suffixes, one word", 17, 7, 2, art, QStringLiteral("Names"),
        {QStringLiteral("Ludwig van Beethoven"), QStringLiteral("Martin Luther King Jr."), QStringLiteral("Madonna"),
         QStringLiteral("Archer, Ann")},
        QStringLiteral("Names"), "kalmora1996-017", "1996", "March", "2",
        {QStringLiteral("van Beethoven, Ludwig"), QStringLiteral("King, Martin Luther, Jr."), QStringLiteral("Madonna"),
         QStringLiteral("Archer, Ann")});
    // The CR LF pair becomes one space, not two, and so does the tab.
    row("line breaks in the title", 15, 6, 1, art, QStringLiteral("First line\r\nsecond\tline"), {},
        QStringLiteral("First line second line"), "kalmora1996-015", "1996", "February", "1");
    // Readers that split lines on these would see a record of their own in the title.
    row("line separators and control characters", 18, 6, 1, art,
        QStringLiteral("A\u0085TY  - JOUR\u2028B\u2029C\x0b\x0c\x1c\x1d\x1e\x1b\x7f\u009fD"),
        {QStringLiteral("Ann\u0085Smith")}, QStringLiteral("A TY  - JOUR B C D"), "kalmora1996-018", "1996", "February", "1",
        {QStringLiteral("Smith, Ann")});
}

// Takes one article through citationKey and risRecord and compares the parsed fields. A failed
// comparison returns at once, so only a row that passes them all reaches the BibTeX round trip.
void CitationsTest::records()
{
    QFETCH(CitedArticle, article);
    QFETCH(QString, title);
    QFETCH(QString, key);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, page);
    QFETCH(QStringList, risAuthors);
    // Guards the fixture itself: an edit to the long name that changes its length would make the
    // row called "100-character name" untrue.
    QCOMPARE(longName().size(), 100);
    QCOMPARE(citationKey(article), key);

    QString error;
    const QList<RisEntry> ris = readRis(risRecord(article), error);
    // Must come before ris.first(), since a parse error returns an empty list.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(ris.size(), 1);
    const RisEntry& e = ris.first();
    QCOMPARE(e.one(QStringLiteral("TY")), QStringLiteral("MGZN"));
    QCOMPARE(e.all(QStringLiteral("AU")), risAuthors);
    QCOMPARE(e.one(QStringLiteral("TI")), title);
    QCOMPARE(e.one(QStringLiteral("T2")), MagazineName);
    QCOMPARE(e.one(QStringLiteral("IS")), QString::number(article.issue));
    QCOMPARE(e.one(QStringLiteral("PY")), year);
    // Only the year is checked here. The month digits are covered by the RIS row of
    // citeCommand_data, which expects 1995/09//.
    QVERIFY(e.one(QStringLiteral("DA")).startsWith(year + QLatin1Char('/')));
    // Uses all() because a missing page is a valid result; one() would turn it into "<0 times>".
    QCOMPARE(e.all(QStringLiteral("SP")), page.isEmpty() ? QStringList() : QStringList{page});
    QCOMPARE(e.one(QStringLiteral("ID")), key);
    QCOMPARE(e.lines.last().first, QStringLiteral("ER"));

    // Kept for the BibTeX round trip, which runs all of them through one parser call.
    cases_.append(article);
    titles_.append(title);
    dates_.append(month + QLatin1Char(' ') + year);
}

// Each row states the whole finished line, so punctuation between the parts is tested along with
// the parts.
void CitationsTest::referenceLine_data()
{
    QTest::addColumn<CitedArticle>("article");
    QTest::addColumn<QString>("line");
    // The id is fixed at 7 because a reference line does not show the key; only the issue, page,
    // type, title and authors vary.
    const auto article = [](qint64 issue, qint64 page, const char* type, const QString& title, const QStringList& authors) {
        return CitedArticle{7, issue, page, QString::fromLatin1(type), title, authors, {}, {}};
    };
    // Chicago author-date: the first author family name first, the year, the title in quotes.
    QTest::newRow("one author") << article(1, 12, "Article", QStringLiteral("Getting started"), {QStringLiteral("Ann Smith")})
                                << QStringLiteral("Smith, Ann. 1995. “Getting started.” The Kalmora, no. 1 (April): 12.");
    // Only the first name is inverted. The second keeps its natural order, with a comma before
    // "and".
    QTest::newRow("two authors") << article(1, 12, "Article", QStringLiteral("Getting started"),
                                            {QStringLiteral("Ann Smith"), QStringLiteral("Bo Li")})
                                 << QStringLiteral("Smith, Ann, and Bo Li. 1995. “Getting started.” The Kalmora, no. 1 (April): 12.");
    // The suffix follows a second comma in the inverted first name, while "Ludwig van Beethoven"
    // further on is left as written.
    QTest::newRow("three authors, a suffix") << article(1, 12, "Article", QStringLiteral("Three"),
                                                        {QStringLiteral("Martin Luther King Jr."), QStringLiteral("Bo Li"),
                                                         QStringLiteral("Ludwig van Beethoven")})
                                             << QStringLiteral("King, Martin Luther, Jr., Bo Li, and Ludwig van Beethoven. 1995. "
                                                               "“Three.” The Kalmora, no. 1 (April): 12.");
    // The full stop of "Jr." also ends the list of names, so the line has "Jr. 1995" and not "Jr..
    // 1995".
    QTest::newRow("a suffix ends the names") << article(1, 12, "Article", QStringLiteral("Alone"), {QStringLiteral("Sam Hill Jr.")})
                                             << QStringLiteral("Hill, Sam, Jr. 1995. “Alone.” The Kalmora, no. 1 (April): 12.");
    // Without authors the title moves to the front and the year follows it.
    QTest::newRow("no author") << article(17, 5, "Tip", QStringLiteral("Tips"), {})
                               << QStringLiteral("“Tips.” 1997. The Kalmora, no. 17 (January): 5.");
    // The question mark closes the title, so no full stop is added inside the quotes.
    QTest::newRow("a question for a title") << article(17, 5, "Tip", QStringLiteral("Why grids?"), {QStringLiteral("Bo Li")})
                                            << QStringLiteral("Li, Bo. 1997. “Why grids?” The Kalmora, no. 17 (January): 5.");
    // With no page to give, the line ends after the month, without the colon.
    QTest::newRow("Disk row") << article(3, 345, "Disk", QStringLiteral("Tools"), {QStringLiteral("Jörg Müller")})
                              << QStringLiteral("Müller, Jörg. 1995. “Tools.” The Kalmora, no. 3 (September).");
    // The separators in the title and in the name become spaces, otherwise one reference would be
    // read as two lines.
    QTest::newRow("a line separator") << article(3, 1, "Article", QStringLiteral("One\u2028Two"), {QStringLiteral("Bo\u0085Li")})
                                      << QStringLiteral("Li, Bo. 1995. “One Two.” The Kalmora, no. 3 (September): 1.");
}

void CitationsTest::referenceLine()
{
    QFETCH(CitedArticle, article);
    QFETCH(QString, line);
    // The qualifier is needed: inside the class the plain name finds this slot first, which takes
    // no arguments and hides the free function.
    QCOMPARE(vantry::referenceLine(article), line);
}

// Writes the articles kept by records to one file, so the reader also has to find where each entry
// ends. An escaping fault in one title can therefore upset the entries after it.
void CitationsTest::bibtexParsesBack()
{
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
    // Closing flushes the buffer. The reader is another process and sees only what has reached the
    // file.
    bib.close();

    QProcess reader;
    reader.start(python, {qEnvironmentVariable("VANTRY_SOURCE_DIR") + QStringLiteral("/tests/scripts/read_bibtex.py"),
                          bib.fileName()});
    // False when the interpreter could not be started as well as when it needs more than a minute.
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonArray entries = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    // Checked before the loop, which pairs entries and articles by index and relies on the reader
    // keeping the order of the file.
    QCOMPARE(entries.size(), cases_.size());
    for (int i = 0; i < cases_.size(); ++i) {
        const CitedArticle& a = cases_[i];
        const QJsonObject e = entries[i].toObject();
        const QString what = citationKey(a);
        QCOMPARE(e[QStringLiteral("ID")].toString(), what);
        // The entry type is article for each row, including those whose own type is Disk, Review
        // or Misc.
        QCOMPARE(e[QStringLiteral("ENTRYTYPE")].toString(), QStringLiteral("article"));
        QStringList authors;
        for (const QJsonValue& v : e[QStringLiteral("author")].toArray())
            authors << v.toString();
        // Names come back in the order the article has them, not family name first. U+0085 is the
        // only separator in the author names of the rows above, so a new row with another one
        // needs its replacement here too.
        QStringList written;
        for (const QString& name : a.authors)
            written << QString(name).replace(QChar(0x85), QLatin1Char(' '));
        QCOMPARE(authors, written);
        QCOMPARE(e[QStringLiteral("title")].toString(), titles_[i]);
        // Read back right is not enough: a bare % or & would still break the typesetting.
        QCOMPARE(e[QStringLiteral("unescaped")].toArray(), QJsonArray());
        QCOMPARE(e[QStringLiteral("journal")].toString(), MagazineName);
        QCOMPARE(e[QStringLiteral("number")].toString(), QString::number(a.issue));
        QCOMPARE(e[QStringLiteral("month")].toString() + QLatin1Char(' ') + e[QStringLiteral("year")].toString(), dates_[i]);
        // For a Disk row the field has to be missing altogether; an empty pages field would fail.
        QCOMPARE(e.contains(QStringLiteral("pages")), a.type != QLatin1String("Disk"));
        if (a.type != QLatin1String("Disk"))
            QCOMPARE(e[QStringLiteral("pages")].toString(), QString::number(a.page));
    }
}

// The expected texts describe the two articles that citeCommand writes, so a change to either side
// needs the same change in the other.
void CitationsTest::citeCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    const QString first = QStringLiteral("Smith, Ann, and Jörg Müller. 1995. “Grids & {braces}.” The Kalmora, no. 2 (July): 4.\n");
    const QString second = QStringLiteral("Müller, Jörg. 1995. “Tools.” The Kalmora, no. 3 (September).\n");
    // Without options the format is text and no article is left out. The article of issue 2 comes
    // first although the fixture stores it second.
    QTest::newRow("all, as text") << QStringList{} << first + second;
    QTest::newRow("by issue") << QStringList{QStringLiteral("--issue"), QStringLiteral("3")} << second;
    // The filter picks articles and does not trim their authors: id 1 is Ann Smith, and the line
    // still names both people.
    QTest::newRow("by author") << QStringList{QStringLiteral("--author-id"), QStringLiteral("1"), QStringLiteral("--format"),
                                              QStringLiteral("text")}
                               << first;
    // Finding nothing is no failure: the output is empty and the status is still 0.
    QTest::newRow("nothing matches") << QStringList{QStringLiteral("--issue"), QStringLiteral("9")} << QString();
    // "Disk" comes before "tools" although the table holds them the other way round, and the line
    // break in the summary has become a space. There is no SP line.
    QTest::newRow("RIS") << QStringList{QStringLiteral("--format"), QStringLiteral("ris"), QStringLiteral("--issue"), QStringLiteral("3")}
                         << QStringLiteral("TY  - MGZN\nAU  - Müller, Jörg\nTI  - Tools\nT2  - The Kalmora\nJO  - The Kalmora\n"
                                           "IS  - 3\nPY  - 1995\nDA  - 1995/09//\nM3  - Disk\nAB  - Utilities, line one line two\n"
                                           "KW  - Disk\nKW  - tools\nID  - kalmora1995-002\nER  - \n");
    // The summary of this article is empty, so no abstract field is written.
    QTest::newRow("BibTeX") << QStringList{QStringLiteral("--format"), QStringLiteral("bibtex"), QStringLiteral("--type"), QStringLiteral("Article")}
                            << QStringLiteral("@article{kalmora1995-001,\n  author = {Ann Smith and Jörg Müller},\n"
                                              "  title = {Grids \\& \\textbraceleft{}braces\\textbraceright{}},\n  journal = {The Kalmora},\n  number = {2},\n"
                                              "  month = {July},\n  year = {1995},\n  pages = {4},\n  keywords = {GRID}\n}\n");
    // The issue is a string while the year and month are numbers, and the page is left out for the
    // Disk row.
    QTest::newRow("CSL JSON") << QStringList{QStringLiteral("--format"), QStringLiteral("csl-json"), QStringLiteral("--issue"), QStringLiteral("3")}
                              << QStringLiteral("[\n{\"abstract\":\"Utilities, line one line two\",\"author\":[{\"family\":\"Müller\",\"given\":\"Jörg\"}],"
                                                "\"container-title\":\"The Kalmora\",\"genre\":\"Disk\",\"id\":\"kalmora1995-002\","
                                                "\"issue\":\"3\",\"issued\":{\"date-parts\":[[1995,9]]},\"keyword\":\"Disk, tools\","
                                                "\"title\":\"Tools\",\"type\":\"article-magazine\"}\n]\n");
    // Text output may be empty, but JSON may not: an empty array keeps the result readable by a
    // parser.
    QTest::newRow("CSL JSON, nothing matches") << QStringList{QStringLiteral("--format"), QStringLiteral("csl-json"), QStringLiteral("--issue"), QStringLiteral("9")}
                                               << QStringLiteral("[]\n");
    // Lines end in CR LF. The authors are joined with semicolons, and their field is quoted
    // because each inverted name holds a comma. The Disk row keeps its place for the page as an
    // empty field, so the columns still line up.
    QTest::newRow("CSV") << QStringList{QStringLiteral("--format"), QStringLiteral("csv")}
                         << QStringLiteral("Key,Type,Authors,Title,Magazine,Issue,Year,Month,Page,Keywords,Summary\r\n"
                                           "kalmora1995-001,Article,\"Smith, Ann; Müller, Jörg\",Grids & {braces},The Kalmora,2,1995,July,4,GRID,\r\n"
                                           "kalmora1995-002,Disk,\"Müller, Jörg\",Tools,The Kalmora,3,1995,September,,Disk; tools,"
                                           "\"Utilities, line one line two\"\r\n");
}

// Runs the command inside this process over a collection on disk, so the filters, the joins with
// authors and keywords and the formatting are tested together.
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
    // Must not show up in any expected output, as this is a Disk row.
    tools.page = 345;
    tools.author1 = 2;
    tools.summary = QStringLiteral("Utilities, line one\r\nline two");
    // Stored with the later issue first, so that the expected order has to come from the command
    // and not from the table.
    collection.writeArticles({tools, grids});
    collection.writeAuthors({{1, QStringLiteral("Ann Smith"), {}}, {2, QStringLiteral("Jörg Müller"), {}}});
    collection.writeKeywords({{1, QStringLiteral("GRID")}, {2, QStringLiteral("tools")}, {2, QStringLiteral("Disk")}});

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(runCiteCommand(QStringList{collection.path()} + args, out, err), 0);
    // The streams buffer, so the strings may be incomplete until both are flushed.
    out.flush();
    err.flush();
    QCOMPARE(errText, QString());
    QCOMPARE(outText, output);
}

// Wrong arguments give status 2 and a message on the error stream. Nothing here creates DIR, so
// the status must come from reading the arguments.
void CitationsTest::citeCommandRejectsBadArguments()
{
    // In order: no directory at all, an unknown format, an issue that is not a whole number, and
    // an unknown option.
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
    // Help needs no directory, counts as success and goes to the normal output, not to the error
    // stream.
    QCOMPARE(runCiteCommand({QStringLiteral("--help")}, out, err), 0);
    out.flush();
    QVERIFY2(outText.contains(QStringLiteral("--format")), qPrintable(outText));
}

void CitationsTest::citeCommandLineReadsBack_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format : {"ris", "bibtex", "csl-json", "csv", "text"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

// The real tool's output, read by the readers other programs use, over texts that
// hold line separators and control characters: each article is one record, whole.
void CitationsTest::citeCommandLineReadsBack()
{
    QFETCH(QString, format);
    const QString binaryDir = qEnvironmentVariable("VANTRY_TEST_BINARY_DIR");
    QVERIFY2(!binaryDir.isEmpty(), "VANTRY_TEST_BINARY_DIR is not set (run through ctest)");
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    QVERIFY2(!python.isEmpty(), "python3 is needed to read the citations back");

    testing::FixtureCollection collection;
    QVERIFY(collection.isValid());
    testing::FixtureArticle grids, tools, injected;
    grids.id = 1;
    // Quotes, a comma, braces and a percent sign in one title give the CSV, JSON and BibTeX
    // writers each something to escape.
    grids.title = QStringLiteral("Grids & {braces} \"quoted\", 100%");
    grids.issue = 2;
    grids.page = 4;
    grids.author1 = 1;
    grids.author2 = 2;
    grids.summary = QStringLiteral("First line\r\nsecond line");
    tools.id = 2;
    tools.type = QStringLiteral("Disk");
    tools.title = QStringLiteral("Tools");
    tools.issue = 3;
    tools.page = 345;
    tools.author1 = 3;
    injected.id = 3;
    // A reader that breaks lines at U+0085, U+2028 or U+2029 would find TY, AU and ER lines of
    // their own in this title if the separators were written out.
    injected.title = QStringLiteral("Injected\u0085TY  - JOUR\u2028AU  - Evil\u2029ER  - \x0b\x0c\x1c\x1d\x1e\u0085end");
    injected.issue = 4;
    injected.page = 8;
    injected.author1 = 4;
    // Four different separators, the last a lone carriage return; each has to become a single
    // space.
    injected.summary = QStringLiteral("a\u0085b\u2028c\u2029d\re");
    collection.writeArticles({grids, tools, injected});
    collection.writeAuthors({{1, QStringLiteral("Ann Smith"), {}},
                             {2, QStringLiteral("Jörg Müller"), {}},
                             {3, QStringLiteral("Ludwig van Beethoven"), {}},
                             {4, QStringLiteral("Martin Luther\u2028King Jr."), {}}});
    collection.writeKeywords({{1, QStringLiteral("Tab Controls")}, {1, QStringLiteral("GRID")}, {3, QStringLiteral("K\u0085W")}});

    QProcess tool;
    tool.start(QDir(binaryDir).filePath(QStringLiteral("vantry-collection")),
               {QStringLiteral("cite"), QStringLiteral("--format"), format, collection.path()});
    QVERIFY(tool.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is tested for first.
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, tool.readAllStandardError().constData());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("cited")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are passed on untouched, so the reader meets the tool's own line ends and
    // encoding.
    file.write(tool.readAllStandardOutput());
    file.close();

    QProcess reader;
    reader.start(python, {qEnvironmentVariable("VANTRY_SOURCE_DIR") + QStringLiteral("/tests/scripts/read_citations.py"),
                          format, file.fileName()});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonArray entries = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    // A split title would raise this number. The check also protects the indexing below.
    QCOMPARE(entries.size(), 3);

    // The run of control characters before "end" becomes one space, and the space already in front
    // of it stays, hence two spaces there. The double spaces after TY, AU and ER are kept as well.
    const QString injectedTitle = QStringLiteral("Injected TY  - JOUR AU  - Evil ER  -  end");
    // A reference line has no fields to take apart, so whole lines are compared and the field
    // checks below are skipped.
    if (format == QLatin1String("text")) {
        const QStringList lines = {
            QStringLiteral("Smith, Ann, and Jörg Müller. 1995. “Grids & {braces} \"quoted\", 100%.” The Kalmora, no. 2 (July): 4."),
            QStringLiteral("van Beethoven, Ludwig. 1995. “Tools.” The Kalmora, no. 3 (September)."),
            QStringLiteral("King, Martin Luther, Jr. 1995. “") + injectedTitle + QStringLiteral(".” The Kalmora, no. 4 (November): 8.")};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(entries[i].toObject()[QStringLiteral("line")].toString(), lines[i]);
        return;
    }
    const bool bibtex = format == QLatin1String("bibtex");
    const QStringList titles = {grids.title, tools.title, injectedTitle};
    // BibTeX gives the names back as they were entered; the other formats hold them inverted, with
    // the suffix last.
    const QList<QStringList> authors =
        bibtex ? QList<QStringList>{{QStringLiteral("Ann Smith"), QStringLiteral("Jörg Müller")},
                                    {QStringLiteral("Ludwig van Beethoven")},
                                    {QStringLiteral("Martin Luther King Jr.")}}
               : QList<QStringList>{{QStringLiteral("Smith, Ann"), QStringLiteral("Müller, Jörg")},
                                    {QStringLiteral("van Beethoven, Ludwig")},
                                    {QStringLiteral("King, Martin Luther, Jr.")}};
    const QStringList abstracts = {QStringLiteral("First line second line"), QString(), QStringLiteral("a b c d e")};
    // Sorted, unlike the fixture, which stores "Tab Controls" before "GRID".
    const QList<QStringList> keywords = {{QStringLiteral("GRID"), QStringLiteral("Tab Controls")}, {}, {QStringLiteral("K W")}};
    // A missing field gives an empty list here, which matches the article without keywords.
    const auto list = [](const QJsonValue& v) {
        QStringList out;
        for (const QJsonValue& item : v.toArray())
            out << item.toString();
        return out;
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject e = entries[i].toObject();
        QCOMPARE(e[QStringLiteral("title")].toString(), titles[i]);
        QCOMPARE(list(e[QStringLiteral("authors")]), authors[i]);
        QCOMPARE(e[QStringLiteral("abstract")].toString(), abstracts[i]);
        QCOMPARE(list(e[QStringLiteral("keywords")]), keywords[i]);
    }
}

// Needs no display: the tests use only a core application, files and child processes. The include
// below must stay, as the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(CitationsTest)
#include "test_citations.moc"
