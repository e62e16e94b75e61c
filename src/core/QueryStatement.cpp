/*
 * Builds the SELECT text that lists articles for the ticked criteria. With an author the statement
 * has three branches joined by OR, one per author column, and each carries the other criteria;
 * without one it is a single chain of conditions joined by AND. Typed or chosen text passes
 * through quote doubling, and the issue through a whole-number check, before it enters a line.
 * Both forms end in the same sort order.
 */
#include "core/QueryStatement.h"

#include <QRegularExpression>

namespace vantry {
namespace {

const QString OrderLine = QStringLiteral(R"(ORDER BY ARTICLE."Issue #", ARTICLE."Page Number")");
const QString JoinCondition = QStringLiteral(R"( (ARTICLE."Article ID" = KEYWORD."Article ID"))");
const QString AndLine = QStringLiteral("  AND");

bool isWholeNumberText(const QString& text)
{
    // \z matches only at the very end, where $ would also accept a line feed after the digits.
    static const QRegularExpression number(QStringLiteral(R"(\A[+-]?[0-9]+\z)"));
    return number.match(text).hasMatch();
}

// Signs such as % in the search text stay wildcards here, unlike in keywordCondition: gr%d becomes
// LIKE "%gr%d%".
QString likeCondition(const QString& search)
{
    return QStringLiteral(R"( (KEYWORD."Keyword" LIKE "%)") + quotedValueText(search) + QStringLiteral(R"(%"))");
}

} // namespace

// Anything but a whole number could not be SQL.
QString issueLiteral(const QString& issueText)
{
    // A whole number goes in as typed, sign, leading zeros and any length included; "12a" becomes
    // 0.
    return isWholeNumberText(issueText) ? issueText : QString::number(wholeNumberOf(issueText));
}

QString quotedValueText(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return text;
}

int wholeNumberOf(const QString& text)
{
    if (!isWholeNumberText(text))
        return 0;
    // Digits beyond the range of int pass the pattern but fail to convert, which also gives 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString keywordCondition(const QString& keyword)
{
    const QString head = QStringLiteral(R"((KEYWORD."Keyword" LIKE ")");
    QString escaped;
    escaped.reserve(keyword.size());
    for (const QChar c : keyword) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // Escaping only adds characters, so equal length means there was no special sign. Quotes are
    // doubled after this test because they would lengthen the text too. 50% becomes LIKE "50\%"
    // ESCAPE "\".
    if (escaped.size() == keyword.size())
        return head + quotedValueText(keyword) + QStringLiteral(R"("))");
    return head + quotedValueText(escaped) + QStringLiteral(R"(" ESCAPE "\"))");
}

BuiltStatement buildQueryStatement(const QueryCriteria& c)
{
    BuiltStatement out;
    QStringList& lines = out.lines;
    const QString type = quotedValueText(c.typeText);
    const QString issue = issueLiteral(c.issueText);

    if (c.keyword || c.search) {
        // Without DISTINCT an article came once per matching keyword row.
        lines << QStringLiteral("SELECT DISTINCT ARTICLE.* ") << QStringLiteral("FROM ARTICLE, KEYWORD");
    } else {
        lines << QStringLiteral("SELECT * ") << QStringLiteral("FROM ARTICLE");
    }

    if (c.author) {
        out.narrows = true;
        const QString id = QString::number(c.authorId);
        for (int i = 1; i <= 3; ++i) {
            // From the second round on this line closes the branch before it; the last one is
            // closed after the loop.
            lines << (i == 1 ? QStringLiteral("WHERE (") : QStringLiteral(") OR ("));
            lines << QStringLiteral(R"( (ARTICLE."Author %1" = %2))").arg(i).arg(id);
            // Repeated in each branch because OR joins them: a type tested only in the first would
            // let through articles of any type that match on the second author column.
            if (c.type)
                lines << AndLine << QStringLiteral(R"( (ARTICLE."Article Type" = "%1"))").arg(type);
            if (c.issue)
                lines << AndLine << QStringLiteral(R"( (ARTICLE."Issue #" = %1))").arg(issue);
            // The join belongs in each branch as well, or an article would pair with keyword rows
            // of other articles. A search takes precedence, and the chosen keyword is then left
            // out.
            if (c.search)
                lines << AndLine << JoinCondition << AndLine << likeCondition(c.searchText);
            else if (c.keyword)
                lines << AndLine << JoinCondition << AndLine << QLatin1Char(' ') + keywordCondition(c.keywordText);
        }
        lines << QStringLiteral(")");
    } else {
        out.narrows = false;
        if (c.search) {
            lines << QStringLiteral(R"(WHERE (ARTICLE."Article ID" = KEYWORD."Article ID"))") << AndLine
                  << likeCondition(c.searchText);
            out.narrows = true;
        } else if (c.keyword) {
            lines << QStringLiteral(R"(WHERE (ARTICLE."Article ID" =)")
                  << QStringLiteral(R"(       KEYWORD."Article ID") )")
                  << QStringLiteral("  AND ") + keywordCondition(c.keywordText);
            out.narrows = true;
        }
        // One addition of CR LF separated conditions: a line each, then one empty line.
        auto connective = [&out] {
            // The first condition gets WHERE and later ones AND, so this must be called once per
            // condition, in the order of the lines. Type and issue alone give WHERE, then AND;
            // after a search or keyword both get AND.
            const QString word = out.narrows ? QStringLiteral("  AND ") : QStringLiteral("WHERE ");
            out.narrows = true;
            return word;
        };
        if (c.type)
            lines << connective() + QStringLiteral(R"((ARTICLE."Article Type" = "%1"))").arg(type);
        if (c.issue)
            lines << connective() + QStringLiteral(R"((ARTICLE."Issue #" = %1))").arg(issue);
        lines << QString();
    }

    lines << OrderLine;
    return out;
}

} // namespace vantry
