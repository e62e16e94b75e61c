#include "fulltext/TextSearch.h"
#include "data/Connection.h"
#include "fulltext/SearchExpression.h"
#include "platform/Error.h"

namespace vantry {
namespace {

// The one order both the Find list and the main window's navigator walk.
const char* const RankedFrom = "FROM TEXT JOIN ARTICLE ON ARTICLE.\"Article ID\" = TEXT.rowid WHERE TEXT MATCH ";
const char* const RankedOrder = " ORDER BY TEXT.rank, TEXT.rowid";

const QString Context = QStringLiteral("Text index");

} // namespace

TextMatches searchArticleText(Connection& connection, const QString& userText, int limit)
{
    TextMatches matches;
    const QString expression = searchExpression(userText);
    if (expression.isEmpty())
        return matches;
    {
        Statement count = connection.prepare(QStringLiteral("SELECT count(*) ") + QLatin1String(RankedFrom) + QStringLiteral("?1"));
        count.bind(1, expression);
        if (count.step(Context))
            matches.total = int(count.integer(0));
    }
    if (matches.total == 0 || limit <= 0)
        return matches;
    // Ranked without snippets first: a snippet costs a walk through the whole text.
    Statement ranked = connection.prepare(QStringLiteral("SELECT TEXT.rowid, ARTICLE.\"Title\", ARTICLE.\"Article Type\", ARTICLE.\"Issue #\" ")
                                          + QLatin1String(RankedFrom) + QStringLiteral("?1") + QLatin1String(RankedOrder)
                                          + QStringLiteral(" LIMIT ?2"));
    ranked.bind(1, expression);
    ranked.bind(2, qint64(limit));
    while (ranked.step(Context))
        matches.first.append({qint32(ranked.integer(0)), ranked.text(1), ranked.text(2), qint32(ranked.integer(3)), {}});

    Statement snippet = connection.prepare(QStringLiteral("SELECT snippet(TEXT, 3, ?2, ?3, '…', 16) FROM TEXT WHERE TEXT MATCH ?1 AND rowid = ?4"));
    snippet.bind(1, expression);
    snippet.bind(2, QString(QChar(kMatchStart)));
    snippet.bind(3, QString(QChar(kMatchEnd)));
    for (TextMatch& match : matches.first) {
        snippet.bind(4, qint64(match.articleId));
        if (snippet.step(Context))
            match.snippet = snippet.text(0).simplified();
        snippet.reset();
    }
    return matches;
}

QStringList textMatchesStatement(const QString& userText)
{
    // Local SQL: a string value in double quotes, an inner double quote doubled.
    QString expression = searchExpression(userText);
    expression.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return {QStringLiteral("SELECT ARTICLE.* ") + QLatin1String(RankedFrom) + QLatin1Char('"') + expression + QLatin1Char('"'),
            QString::fromLatin1(RankedOrder).trimmed()};
}

QString snippetHtml(const QString& snippet)
{
    QString html = snippet.toHtmlEscaped();
    html.replace(QChar(kMatchStart), QStringLiteral("<b>"));
    html.replace(QChar(kMatchEnd), QStringLiteral("</b>"));
    return html;
}

QString snippetPlain(const QString& snippet)
{
    QString plain = snippet;
    plain.remove(QChar(kMatchStart));
    plain.remove(QChar(kMatchEnd));
    return plain;
}

} // namespace vantry
