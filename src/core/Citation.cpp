/*
 * Turns an article's data into a citation in RIS, BibTeX, CSL-JSON, CSV or as a line of running
 * text. citationRecord picks the function for one article; citationList puts a head, separators
 * and a tail around the records to make a whole document. Values pass through citationText, which
 * removes line breaks, before the escaping that a format needs. Except in BibTeX, author names are
 * split by personName and put together again in the order the format wants. A date, page or other
 * detail that is not known is left out, or left empty in CSV.
 */
#include "core/Citation.h"
#include "core/IssueDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vantry {
namespace {

// The three fields are set together or not at all, so callers test just the year or the month to
// learn whether there is a date.
struct IssueDate {
    QString month; // "April"; empty when the issue has no date
    QString year;  // "1995"
    int monthNumber = 0;
};

IssueDate issueDateOf(qint64 issue)
{
    static const QStringList months = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                       QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                       QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                       QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    const QStringList parts = issueMonthYear(issue).split(QLatin1Char(' '));
    IssueDate date;
    // Exactly two words are accepted, the first a full English month name: "April 1995" gives
    // "April", "1995" and 4. Other text leaves the date empty.
    if (parts.size() == 2 && months.contains(parts[0])) {
        date.month = parts[0];
        date.year = parts[1];
        date.monthNumber = months.indexOf(parts[0]) + 1;
    }
    return date;
}

// Decides for all formats whether a page is cited: not for type "Disk", nor for a page of zero or
// less.
bool hasPage(const CitedArticle& article)
{
    return article.type != QLatin1String("Disk") && article.page > 0;
}

// Since citationText folds line breaks into spaces, a value cannot spill onto a line of its own
// and be read as another tag.
QString risLine(const char* tag, const QString& value)
{
    return QLatin1String(tag) + QLatin1String("  - ") + citationText(value) + QLatin1Char('\n');
}

// " and " splits a BibTeX author list: a name holding it is kept whole in braces.
QString bibtexName(const QString& name)
{
    static const QRegularExpression andWord(QStringLiteral("\\band\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString escaped = bibtexEscaped(citationText(name));
    // The braces go on after escaping, because bibtexEscaped would turn them into text. "Brand and
    // Sons" becomes "{Brand and Sons}", while "Anderson" stays bare, as the match is on whole
    // words.
    return andWord.match(escaped).hasMatch() ? QLatin1Char('{') + escaped + QLatin1Char('}') : escaped;
}

bool isNameSuffix(const QString& word)
{
    static const QRegularExpression suffix(QStringLiteral("^(Jr\\.?|Sr\\.?|II|III|IV|V)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return suffix.match(word).hasMatch();
}

bool isNameParticle(const QString& word)
{
    // The lookup is case-sensitive: "van" is a particle, but "Van" counts as an ordinary word.
    static const QStringList particles = {
        QStringLiteral("van"), QStringLiteral("von"), QStringLiteral("de"),  QStringLiteral("der"),
        QStringLiteral("den"), QStringLiteral("da"),  QStringLiteral("das"), QStringLiteral("dos"),
        QStringLiteral("di"),  QStringLiteral("du"),  QStringLiteral("del"), QStringLiteral("della"),
        QStringLiteral("la"),  QStringLiteral("le"),  QStringLiteral("ten"), QStringLiteral("ter"),
        QStringLiteral("zu"),  QStringLiteral("zum"), QStringLiteral("zur"), QStringLiteral("bin"),
        QStringLiteral("ibn"), QStringLiteral("al")};
    return particles.contains(word);
}

// Given names first, as in running text: "Bo Brand", "Martin Luther King, Jr.".
QString givenFirst(const PersonName& name)
{
    QString out = name.given.isEmpty() ? name.family : name.given + QLatin1Char(' ') + name.family;
    if (!name.suffix.isEmpty())
        out += QStringLiteral(", ") + name.suffix;
    return out;
}

// Keeps text that already ends in a full stop, such as "Jr." or "n.d.", from getting a second one.
QString withFullStop(const QString& text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// A spreadsheet runs a cell that begins with one of these as a formula.
QString csvField(const QString& value)
{
    // Cleaning comes first: it trims leading blanks, so the formula test sees the first real
    // character, and it removes line breaks, so quotes and commas are what is left to quote for.
    // The apostrophe goes in before the quoting and ends up inside it: -5, "x" is written as "'-5,
    // ""x""".
    QString text = citationText(value);
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(',')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

// The order must match the values in csvRecord, which are written by position; a column added here
// needs its value at the same place there.
const QStringList CsvColumns = {QStringLiteral("Key"),   QStringLiteral("Type"),     QStringLiteral("Authors"),
                                QStringLiteral("Title"), QStringLiteral("Magazine"), QStringLiteral("Issue"),
                                QStringLiteral("Year"),  QStringLiteral("Month"),    QStringLiteral("Page"),
                                QStringLiteral("Keywords"), QStringLiteral("Summary")};

// Entries that are blank after cleaning are dropped, so a joined list has no empty items between
// its separators.
QStringList cleanList(const QStringList& values)
{
    QStringList out;
    for (const QString& value : values)
        if (const QString text = citationText(value); !text.isEmpty())
            out << text;
    return out;
}

} // namespace

QString citationText(const QString& text)
{
    // Matches control characters and the Unicode line and paragraph separators. A run becomes one
    // space, so "A\r\nB" gives "A B"; ordinary double spaces inside the text stay.
    static const QRegularExpression breaks(QStringLiteral("[\\p{Cc}\\p{Zl}\\p{Zp}]+"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

// Splits a name into family name, given names and suffix, from either "Family, Given" or "Given
// Family". A blank name gives an empty family name, which the callers that build author lists take
// as a sign to skip it.
PersonName personName(const QString& name)
{
    PersonName out;
    QString text = citationText(name).simplified();
    static const QRegularExpression group(QStringLiteral("(^|\\s)(and|&)(\\s|$)"), QRegularExpression::CaseInsensitiveOption);
    // A name with "and" or "&" as a separate word stands for several people or a firm, so it is
    // kept whole as the family name and marked literal instead of being split.
    if (group.match(text).hasMatch()) {
        out.family = text;
        out.literal = true;
        return out;
    }
    if (const qsizetype comma = text.indexOf(QLatin1Char(',')); comma >= 0) {
        const QString after = text.mid(comma + 1).trimmed();
        // A comma can set off given names or a suffix. "King, Martin" is complete at this point,
        // while "Martin King, Jr." loses its suffix and goes on to be split by words.
        if (!isNameSuffix(after)) {
            out.family = text.left(comma).trimmed();
            out.given = after;
            return out;
        }
        out.suffix = after;
        text = text.left(comma).trimmed();
    }
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Asks for more than two words, so that in "Henry V" the last word stays the family name,
    // while "Martin King III" gives the suffix "III".
    if (out.suffix.isEmpty() && words.size() > 2 && isNameSuffix(words.last()))
        out.suffix = words.takeLast();
    if (words.isEmpty())
        return out;
    qsizetype first = words.size() - 1;
    // Moves the start of the family name left over particles, but stops at 1 so that a given name
    // remains. For "Ludwig van der Berg" first goes from 3 to 1: the family name is "van der
    // Berg", the given name "Ludwig". A single word starts at 0 and is all family name.
    while (first > 1 && isNameParticle(words[first - 1]))
        --first;
    out.family = words.mid(first).join(QLatin1Char(' '));
    out.given = words.mid(0, first).join(QLatin1Char(' '));
    return out;
}

// Gives "King, Martin Luther, Jr."; a literal name has no other parts and comes out unchanged.
QString familyFirst(const PersonName& name)
{
    QString out = name.family;
    if (!name.given.isEmpty())
        out += QStringLiteral(", ") + name.given;
    if (!name.suffix.isEmpty())
        out += QStringLiteral(", ") + name.suffix;
    return out;
}

QString citationKey(const CitedArticle& article)
{
    // The article id is padded to at least three digits: article 7 of a 1995 issue gets a key
    // ending in "1995-007". Without a date the year is simply empty, and longer ids are not cut.
    const QString year = issueDateOf(article.issue).year;
    return QStringLiteral("kalmora%1-%2").arg(year).arg(article.articleId, 3, 10, QLatin1Char('0'));
}

// Works through the source one character at a time, so the backslashes and braces it puts in are
// not escaped again. "A_B 50%" becomes "A\_B 50\%". Call it once on a value: a second pass would
// escape the first one's output.
QString bibtexEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\textbackslash{}"); break;
        case '~': out += QLatin1String("\\textasciitilde{}"); break;
        case '^': out += QLatin1String("\\textasciicircum{}"); break;
        // BibTeX counts a brace even after a backslash, so \{ would unbalance a title.
        case '{': out += QLatin1String("\\textbraceleft{}"); break;
        case '}': out += QLatin1String("\\textbraceright{}"); break;
        case '#': case '$': case '%': case '&': case '_':
            out += QLatin1Char('\\');
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

QString risRecord(const CitedArticle& article)
{
    const IssueDate date = issueDateOf(article.issue);
    QString out = risLine("TY", QStringLiteral("MGZN"));
    // One AU line an author, in the order given; names that come out blank are skipped.
    for (const QString& author : article.authors)
        if (const PersonName name = personName(author); !name.family.isEmpty())
            out += risLine("AU", familyFirst(name));
    out += risLine("TI", article.title);
    out += risLine("T2", MagazineName);
    out += risLine("JO", MagazineName);
    out += risLine("IS", QString::number(article.issue));
    if (!date.year.isEmpty()) {
        out += risLine("PY", date.year);
        // Year and two-digit month, with the day and the last part left empty: "1995/04//".
        out += risLine("DA", QStringLiteral("%1/%2//").arg(date.year).arg(date.monthNumber, 2, 10, QLatin1Char('0')));
    }
    if (hasPage(article))
        out += risLine("SP", QString::number(article.page));
    // Tests the cleaned text, as a value of blanks or line breaks would otherwise leave a tag with
    // nothing after it.
    if (!citationText(article.type).isEmpty())
        out += risLine("M3", article.type);
    if (!citationText(article.summary).isEmpty())
        out += risLine("AB", article.summary);
    for (const QString& keyword : cleanList(article.keywords))
        out += risLine("KW", keyword);
    out += risLine("ID", citationKey(article));
    out += QStringLiteral("ER  - \n");
    return out;
}

QString bibtexRecord(const CitedArticle& article)
{
    const IssueDate date = issueDateOf(article.issue);
    QStringList fields;
    // Puts a value in as it is, so text has to be escaped by the caller. Name and value go into
    // one arg() call, which does not look for place markers in what it inserts; a title holding
    // "%1" therefore survives.
    auto add = [&](const char* name, const QString& value) {
        fields << QStringLiteral("  %1 = {%2}").arg(QLatin1String(name), value);
    };
    // Names go in as written, without personName: BibTeX splits them itself, at the " and " that
    // joins them here.
    if (!article.authors.isEmpty()) {
        QStringList names;
        for (const QString& author : article.authors)
            names << bibtexName(author);
        add("author", names.join(QLatin1String(" and ")));
    }
    add("title", bibtexEscaped(citationText(article.title)));
    add("journal", MagazineName);
    add("number", QString::number(article.issue));
    if (!date.year.isEmpty()) {
        add("month", date.month);
        add("year", date.year);
    }
    if (hasPage(article))
        add("pages", QString::number(article.page));
    if (const QString summary = citationText(article.summary); !summary.isEmpty())
        add("abstract", bibtexEscaped(summary));
    if (const QStringList keywords = cleanList(article.keywords); !keywords.isEmpty())
        add("keywords", bibtexEscaped(keywords.join(QStringLiteral(", "))));
    // Joining the fields puts commas between them and none after the last. Key and fields again
    // share one arg() call, because the fields may hold percent signs.
    return QStringLiteral("@article{%1,\n%2\n}\n").arg(citationKey(article), fields.join(QLatin1String(",\n")));
}

QString cslJsonRecord(const CitedArticle& article)
{
    const IssueDate date = issueDateOf(article.issue);
    QJsonObject record{{QStringLiteral("id"), citationKey(article)},
                       {QStringLiteral("type"), QStringLiteral("article-magazine")},
                       {QStringLiteral("title"), citationText(article.title)},
                       {QStringLiteral("container-title"), MagazineName},
                       {QStringLiteral("issue"), QString::number(article.issue)}};
    QJsonArray authors;
    for (const QString& author : article.authors) {
        const PersonName name = personName(author);
        if (name.family.isEmpty())
            continue;
        QJsonObject person;
        // CSL keeps "literal" for names that must not be taken apart, so a group's name is not
        // given as a family name.
        if (name.literal) {
            person.insert(QStringLiteral("literal"), name.family);
        } else {
            person.insert(QStringLiteral("family"), name.family);
            if (!name.given.isEmpty())
                person.insert(QStringLiteral("given"), name.given);
            if (!name.suffix.isEmpty())
                person.insert(QStringLiteral("suffix"), name.suffix);
        }
        authors.append(person);
    }
    // Left out when no author had a usable name, instead of writing an empty array.
    if (!authors.isEmpty())
        record.insert(QStringLiteral("author"), authors);
    if (!date.year.isEmpty())
        record.insert(QStringLiteral("issued"),
                      QJsonObject{{QStringLiteral("date-parts"), QJsonArray{QJsonArray{date.year.toInt(), date.monthNumber}}}});
    if (hasPage(article))
        record.insert(QStringLiteral("page"), QString::number(article.page));
    if (const QString type = citationText(article.type); !type.isEmpty())
        record.insert(QStringLiteral("genre"), type);
    if (const QString summary = citationText(article.summary); !summary.isEmpty())
        record.insert(QStringLiteral("abstract"), summary);
    if (const QStringList keywords = cleanList(article.keywords); !keywords.isEmpty())
        record.insert(QStringLiteral("keyword"), keywords.join(QStringLiteral(", ")));
    // The compact form has no line break at its end; citationSeparator and citationListTail supply
    // those.
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

QString csvRecord(const CitedArticle& article)
{
    const IssueDate date = issueDateOf(article.issue);
    QStringList authors;
    // Names hold commas themselves, as in "Brand, Bo", so semicolons separate them, and csvField
    // quotes the cell.
    for (const QString& author : article.authors)
        if (const PersonName name = personName(author); !name.family.isEmpty())
            authors << familyFirst(name);
    // Unknown values stay in the list as empty strings; leaving one out would shift the later
    // cells into the wrong columns.
    const QStringList values = {citationKey(article),
                                article.type,
                                authors.join(QStringLiteral("; ")),
                                article.title,
                                MagazineName,
                                QString::number(article.issue),
                                date.year,
                                date.month,
                                hasPage(article) ? QString::number(article.page) : QString(),
                                cleanList(article.keywords).join(QStringLiteral("; ")),
                                article.summary};
    QStringList fields;
    for (const QString& value : values)
        fields << csvField(value);
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Builds a line such as: Brand, Bo, and Ann Lee. 1995. “Title.” Then come the magazine, "no. 12",
// the month in brackets and the page after a colon, the last two where known.
QString referenceLine(const CitedArticle& article)
{
    QStringList names;
    for (const QString& author : article.authors) {
        const PersonName name = personName(author);
        // The first usable name is inverted and later ones are not. The test looks at the names
        // kept so far, so a skipped blank author does not use up the first place.
        if (!name.family.isEmpty())
            names << (names.isEmpty() ? familyFirst(name) : givenFirst(name));
    }
    QString authors;
    // A comma stands before "and" even with two names, where it also closes the inverted first
    // one: "Brand, Bo, and Ann Lee".
    if (names.size() == 1)
        authors = names.first();
    else if (names.size() > 1)
        authors = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + names.last();

    const QString title = citationText(article.title);
    // The title's own question or exclamation mark stands for the full stop.
    const bool closed = title.endsWith(QLatin1Char('?')) || title.endsWith(QLatin1Char('!'))
        || title.endsWith(QLatin1Char('.'));
    const QString quoted = QStringLiteral("\u201c") + title + (closed ? QString() : QStringLiteral(".")) + QStringLiteral("\u201d");
    const IssueDate date = issueDateOf(article.issue);
    const QString year = date.year.isEmpty() ? QStringLiteral("n.d.") : date.year;

    // Without authors the title moves to the front and the year follows it.
    QString out = authors.isEmpty() ? quoted + QLatin1Char(' ') + withFullStop(year)
                                    : withFullStop(authors) + QLatin1Char(' ') + withFullStop(year) + QLatin1Char(' ') + quoted;
    out += QLatin1Char(' ') + MagazineName + QStringLiteral(", no. %1").arg(article.issue);
    if (!date.month.isEmpty())
        out += QStringLiteral(" (%1)").arg(date.month);
    if (hasPage(article))
        out += QStringLiteral(": %1").arg(article.page);
    return out + QLatin1Char('.');
}

// Takes the names citationFormatName gives, in that exact case, and "json" as a second name for
// CSL-JSON. On false, format is left untouched.
bool citationFormatFromName(const QString& name, CitationFormat& format)
{
    if (name == QLatin1String("json")) {
        format = CitationFormat::CslJson;
        return true;
    }
    // Comparing with citationFormatName keeps the spelling in one place, but a new format is not
    // recognized until it is in this list too.
    for (CitationFormat f : {CitationFormat::Ris, CitationFormat::Bibtex, CitationFormat::CslJson, CitationFormat::Csv,
                             CitationFormat::Text}) {
        if (name == citationFormatName(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

// The names must stay distinct, since citationFormatFromName finds a format by them.
QString citationFormatName(CitationFormat format)
{
    switch (format) {
    case CitationFormat::Ris: return QStringLiteral("ris");
    case CitationFormat::Bibtex: return QStringLiteral("bibtex");
    case CitationFormat::CslJson: return QStringLiteral("csl-json");
    case CitationFormat::Csv: return QStringLiteral("csv");
    case CitationFormat::Text: break;
    }
    return QStringLiteral("text");
}

// Without the dot, and not always the format's name: BibTeX gives "bib" and CSL-JSON gives "json".
QString citationFileSuffix(CitationFormat format)
{
    switch (format) {
    case CitationFormat::Ris: return QStringLiteral("ris");
    case CitationFormat::Bibtex: return QStringLiteral("bib");
    case CitationFormat::CslJson: return QStringLiteral("json");
    case CitationFormat::Csv: return QStringLiteral("csv");
    case CitationFormat::Text: break;
    }
    return QStringLiteral("txt");
}

// The record ends in a line break except in CSL-JSON, where a comma may have to follow directly.
QString citationRecord(const CitedArticle& article, CitationFormat format)
{
    switch (format) {
    case CitationFormat::Ris: return risRecord(article);
    case CitationFormat::Bibtex: return bibtexRecord(article);
    case CitationFormat::CslJson: return cslJsonRecord(article);
    case CitationFormat::Csv: return csvRecord(article);
    case CitationFormat::Text: break;
    }
    return referenceLine(article) + QLatin1Char('\n');
}

// Head and tail must be called with the same value of empty: together they give "[]" and a line
// break for no articles, and brackets on lines of their own otherwise. The CSV column line is
// written even when there are no records.
QString citationListHead(CitationFormat format, bool empty)
{
    if (format == CitationFormat::CslJson)
        return empty ? QStringLiteral("[") : QStringLiteral("[\n");
    if (format == CitationFormat::Csv)
        return CsvColumns.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    return {};
}

// Goes between two records, never after the last, where JSON does not allow a comma. CSV and text
// records already end their own lines and need nothing.
QString citationSeparator(CitationFormat format)
{
    switch (format) {
    case CitationFormat::Ris:
    case CitationFormat::Bibtex: return QStringLiteral("\n"); // a blank line between records
    case CitationFormat::CslJson: return QStringLiteral(",\n");
    case CitationFormat::Csv:
    case CitationFormat::Text: break;
    }
    return {};
}

QString citationListTail(CitationFormat format, bool empty)
{
    if (format == CitationFormat::CslJson)
        return empty ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    return {};
}

// For two articles in CSL-JSON this gives the opening bracket, the first record, a comma, the
// second record and the closing bracket, with a line break after each part but the first record.
QString citationList(const QList<CitedArticle>& articles, CitationFormat format)
{
    QString out = citationListHead(format, articles.isEmpty());
    for (qsizetype i = 0; i < articles.size(); ++i) {
        if (i > 0)
            out += citationSeparator(format);
        out += citationRecord(articles[i], format);
    }
    return out + citationListTail(format, articles.isEmpty());
}

} // namespace vantry
