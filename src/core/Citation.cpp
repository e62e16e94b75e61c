#include "core/Citation.h"
#include "core/IssueDate.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace vantry {
namespace {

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
    if (parts.size() == 2 && months.contains(parts[0])) {
        date.month = parts[0];
        date.year = parts[1];
        date.monthNumber = months.indexOf(parts[0]) + 1;
    }
    return date;
}

// Stored texts may hold line breaks and tabs; both formats want a value on one line.
QString oneLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}\\x{2028}\\x{2029}]+"));
    return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

bool hasPage(const CitedArticle& article)
{
    return article.type != QLatin1String("Disk") && article.page > 0;
}

QString risLine(const char* tag, const QString& value)
{
    return QLatin1String(tag) + QLatin1String("  - ") + oneLine(value) + QLatin1Char('\n');
}

// " and " splits a BibTeX author list: a name holding it is kept whole in braces.
QString bibtexName(const QString& name)
{
    static const QRegularExpression andWord(QStringLiteral("\\band\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString escaped = bibtexEscaped(oneLine(name));
    return andWord.match(escaped).hasMatch() ? QLatin1Char('{') + escaped + QLatin1Char('}') : escaped;
}

} // namespace

QString citationKey(const CitedArticle& article)
{
    const QString year = issueDateOf(article.issue).year;
    return QStringLiteral("kalmora%1-%2").arg(year).arg(article.articleId, 3, 10, QLatin1Char('0'));
}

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
    for (const QString& author : article.authors)
        out += risLine("AU", author);
    out += risLine("TI", article.title);
    out += risLine("T2", MagazineName);
    out += risLine("JO", MagazineName);
    out += risLine("IS", QString::number(article.issue));
    if (!date.year.isEmpty()) {
        out += risLine("PY", date.year);
        out += risLine("DA", QStringLiteral("%1/%2//").arg(date.year).arg(date.monthNumber, 2, 10, QLatin1Char('0')));
    }
    if (hasPage(article))
        out += risLine("SP", QString::number(article.page));
    if (!article.type.isEmpty())
        out += risLine("M3", article.type);
    out += risLine("ID", citationKey(article));
    out += QStringLiteral("ER  - \n");
    return out;
}

QString bibtexRecord(const CitedArticle& article)
{
    const IssueDate date = issueDateOf(article.issue);
    QStringList fields;
    auto add = [&](const char* name, const QString& value) {
        fields << QStringLiteral("  %1 = {%2}").arg(QLatin1String(name), value);
    };
    if (!article.authors.isEmpty()) {
        QStringList names;
        for (const QString& author : article.authors)
            names << bibtexName(author);
        add("author", names.join(QLatin1String(" and ")));
    }
    add("title", bibtexEscaped(oneLine(article.title)));
    add("journal", MagazineName);
    add("number", QString::number(article.issue));
    if (!date.year.isEmpty()) {
        add("month", date.month);
        add("year", date.year);
    }
    if (hasPage(article))
        add("pages", QString::number(article.page));
    return QStringLiteral("@article{%1,\n%2\n}\n").arg(citationKey(article), fields.join(QLatin1String(",\n")));
}

QString referenceLine(const CitedArticle& article)
{
    QStringList names;
    for (const QString& author : article.authors)
        names << oneLine(author);
    QString out;
    if (!names.isEmpty())
        out = names.join(QLatin1String(", ")) + QLatin1String(": ");
    out += oneLine(article.title) + QLatin1String(". ") + MagazineName;
    out += QStringLiteral(", issue %1").arg(article.issue);
    const IssueDate date = issueDateOf(article.issue);
    if (!date.year.isEmpty())
        out += QStringLiteral(" (%1 %2)").arg(date.month, date.year);
    if (hasPage(article))
        out += QStringLiteral(", p. %1").arg(article.page);
    return out + QLatin1Char('.');
}

QJsonObject cslJsonItem(const CitedArticle& article)
{
    QJsonObject item{{QStringLiteral("id"), citationKey(article)},
                     {QStringLiteral("type"), QStringLiteral("article-magazine")},
                     {QStringLiteral("title"), oneLine(article.title)},
                     {QStringLiteral("container-title"), MagazineName},
                     {QStringLiteral("issue"), QString::number(article.issue)}};
    QJsonArray authors;
    for (const QString& author : article.authors)
        authors.append(QJsonObject{{QStringLiteral("literal"), oneLine(author)}});
    if (!authors.isEmpty())
        item.insert(QStringLiteral("author"), authors);
    const IssueDate date = issueDateOf(article.issue);
    if (!date.year.isEmpty())
        item.insert(QStringLiteral("issued"),
                    QJsonObject{{QStringLiteral("date-parts"),
                                 QJsonArray{QJsonArray{date.year.toInt(), date.monthNumber}}}});
    if (hasPage(article))
        item.insert(QStringLiteral("page"), QString::number(article.page));
    if (!article.type.isEmpty())
        item.insert(QStringLiteral("genre"), oneLine(article.type));
    return item;
}

bool citationFormatFromName(const QString& name, CitationFormat& format)
{
    if (name == QLatin1String("ris"))
        format = CitationFormat::Ris;
    else if (name == QLatin1String("bibtex"))
        format = CitationFormat::Bibtex;
    else if (name == QLatin1String("text"))
        format = CitationFormat::Text;
    else
        return false;
    return true;
}

QString citationRecord(const CitedArticle& article, CitationFormat format)
{
    switch (format) {
    case CitationFormat::Ris: return risRecord(article);
    case CitationFormat::Bibtex: return bibtexRecord(article);
    case CitationFormat::Text: break;
    }
    return referenceLine(article) + QLatin1Char('\n');
}

} // namespace vantry
