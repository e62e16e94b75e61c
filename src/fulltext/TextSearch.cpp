#include "fulltext/TextSearch.h"
#include "fulltext/TextIndex.h"
#include "data/Connection.h"
#include "fulltext/SearchExpression.h"
#include "platform/Error.h"

#include <algorithm>

namespace vantry {
namespace {

// The one order both the Find list and the main window's navigator walk.
const char* const RankedFrom = "FROM TEXT JOIN ARTICLE ON ARTICLE.\"Article ID\" = TEXT.rowid WHERE TEXT MATCH ";
const char* const RankedOrder = " ORDER BY TEXT.rank, TEXT.rowid";

const QString Context = QStringLiteral("Text index");

} // namespace

int countArticleText(Connection& connection, const QString& userText)
{
    const QString expression = searchExpression(userText);
    if (expression.isEmpty())
        return 0;
    // The index alone: a join per match would cost more than the count itself.
    Statement count = connection.prepare(QStringLiteral("SELECT count(*) FROM TEXT WHERE TEXT MATCH ?1"));
    count.bind(1, expression);
    return count.step(Context) ? int(count.integer(0)) : 0;
}

QList<TextMatch> rankedArticleText(Connection& connection, const QString& userText, int offset, int limit)
{
    QList<TextMatch> matches;
    const QString expression = searchExpression(userText);
    if (expression.isEmpty() || limit <= 0)
        return matches;
    // Ranked in the index first, joined with ARTICLE for the page only.
    Statement ranked = connection.prepare(
        QStringLiteral("SELECT page.id, ARTICLE.\"Title\", ARTICLE.\"Article Type\", ARTICLE.\"Issue #\" "
                       "FROM (SELECT rowid AS id, rank AS score FROM TEXT WHERE TEXT MATCH ?1 ORDER BY rank, rowid "
                       "LIMIT ?2 OFFSET ?3) AS page JOIN ARTICLE ON ARTICLE.\"Article ID\" = page.id "
                       "ORDER BY page.score, page.id"));
    ranked.bind(1, expression);
    ranked.bind(2, qint64(limit));
    ranked.bind(3, qint64(std::max(0, offset)));
    while (ranked.step(Context))
        matches.append({qint32(ranked.integer(0)), ranked.text(1), ranked.text(2), qint32(ranked.integer(3)), {}});
    return matches;
}

QHash<qint32, QString> articleSnippets(Connection& connection, const QString& userText, const QList<qint32>& ids)
{
    QHash<qint32, QString> snippets;
    const QString expression = searchExpression(userText);
    if (expression.isEmpty() || ids.isEmpty())
        return snippets;
    // A snippet walks the article's whole text: only for the ids asked. The
    // ids are numbers of our own, written into the list. Each is looked up by
    // rowid, but for a prefix: the engine would gather the words of the prefix
    // again for every id, so the matches are walked once instead (+rowid is
    // no lookup).
    QStringList list;
    for (qint32 id : ids)
        list.append(QString::number(id));
    const bool prefix = expression.contains(QLatin1String("\"*"));
    Statement snippet = connection.prepare(QStringLiteral("SELECT rowid, snippet(TEXT, %1, ?2, ?3, '…', 16) FROM TEXT "
                                                          "WHERE TEXT MATCH ?1 AND %2rowid IN (%3)")
                                               .arg(kTextBodyColumn)
                                               .arg(prefix ? QStringLiteral("+") : QString())
                                               .arg(list.join(QLatin1Char(','))));
    snippet.bind(1, expression);
    snippet.bind(2, QString(QChar(kMatchStart)));
    snippet.bind(3, QString(QChar(kMatchEnd)));
    while (snippet.step(Context))
        snippets.insert(qint32(snippet.integer(0)), snippet.text(1).simplified());
    return snippets;
}

TextMatches searchArticleText(Connection& connection, const QString& userText, int limit, int withSnippets)
{
    TextMatches matches;
    matches.total = countArticleText(connection, userText);
    if (matches.total == 0)
        return matches;
    matches.first = rankedArticleText(connection, userText, 0, limit);
    const int snipped = withSnippets < 0 ? int(matches.first.size()) : std::min(withSnippets, int(matches.first.size()));
    QList<qint32> ids;
    for (int i = 0; i < snipped; ++i)
        ids.append(matches.first[i].articleId);
    const QHash<qint32, QString> snippets = articleSnippets(connection, userText, ids);
    for (int i = 0; i < snipped; ++i)
        matches.first[i].snippet = snippets.value(matches.first[i].articleId);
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
