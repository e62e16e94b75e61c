#include "fulltext/TextSearch.h"
#include "fulltext/TextIndex.h"
#include "data/Connection.h"
#include "fulltext/SearchExpression.h"
#include "fulltext/TextRanker.h"
#include "fulltext/TextSnippetWindow.h"
#include "fulltext/TextSnippets.h"
#include "platform/Error.h"

#include <algorithm>

namespace vantry {
namespace {

// The one order both the Find list and the main window's navigator walk.
const char* const RankedFrom = "FROM TEXT JOIN ARTICLE ON ARTICLE.\"Article ID\" = TEXT.rowid WHERE TEXT MATCH ";
const char* const RankedOrder = " ORDER BY TEXT.rank, TEXT.rowid";

const QString Context = QStringLiteral("Text index");

Statement snippetStatement(Connection& connection, const QString& call, const QString& rowid, const QString& ids)
{
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM TEXT WHERE TEXT MATCH ?1 AND %2rowid IN (%3)")
                            .arg(call, rowid, ids);
    return connection.prepare(sql);
}

// The first snippets of a search made from the articles' text on the ranker's
// workers, a few articles each; false where the engine must make them.
bool snippetsOnWorkers(TextRanker& ranker, const QString& userText, const QList<qint32>& ids,
                       QHash<qint32, QString>& snippets)
{
    constexpr qsizetype ArticlesPerTask = 2;
    const QStringList terms = searchTerms(userText);
    const SnippetMarks marks{QString(QChar(kMatchStart)).toStdString(), QString(QChar(kMatchEnd)).toStdString(), "…", 16};
    const size_t tasks = size_t((ids.size() + ArticlesPerTask - 1) / ArticlesPerTask);
    std::vector<QHash<qint32, QString>> parts(tasks);
    std::vector<char> made(tasks, 0);
    ranker.runOnWorkers(tasks, [&](size_t i, Connection& connection) {
        made[i] = tokenizedSnippets(connection, terms, ids.mid(qsizetype(i) * ArticlesPerTask, ArticlesPerTask), marks,
                                    parts[i]);
    });
    if (std::find(made.begin(), made.end(), 0) != made.end())
        return false;
    for (const QHash<qint32, QString>& part : parts)
        for (auto it = part.cbegin(); it != part.cend(); ++it)
            snippets.insert(it.key(), it.value().simplified());
    return true;
}

} // namespace

int countArticleText(TextRanker& ranker, const QString& userText) { return ranker.count(userText); }

int countArticleText(Connection& connection, const QString& userText)
{
    TextRanker ranker(connection);
    return countArticleText(ranker, userText);
}

QList<TextMatch> rankedArticleText(TextRanker& ranker, const QString& userText, int offset, int limit)
{
    QList<TextMatch> matches;
    const std::vector<RankedText> ranked = ranker.page(userText, offset, limit);
    if (ranked.empty())
        return matches;
    // Only the page's rows are joined with ARTICLE; the ids are numbers of our own.
    QStringList list;
    for (const RankedText& r : ranked)
        list.append(QString::number(r.id));
    Statement rows = ranker.connection().prepare(
        QStringLiteral("SELECT \"Article ID\", \"Title\", \"Article Type\", \"Issue #\" FROM ARTICLE "
                       "WHERE \"Article ID\" IN (%1)")
            .arg(list.join(QLatin1Char(','))));
    QHash<qint64, TextMatch> byId;
    while (rows.step(Context))
        byId.insert(rows.integer(0), {qint32(rows.integer(0)), rows.text(1), rows.text(2), qint32(rows.integer(3)), {}});
    for (const RankedText& r : ranked)
        if (const auto it = byId.constFind(r.id); it != byId.constEnd())
            matches.append(*it);
    return matches;
}

QList<TextMatch> rankedArticleText(Connection& connection, const QString& userText, int offset, int limit)
{
    TextRanker ranker(connection);
    return rankedArticleText(ranker, userText, offset, limit);
}

QHash<qint32, QString> articleSnippets(Connection& connection, const QString& userText, const QList<qint32>& ids)
{
    QHash<qint32, QString> snippets;
    const QString expression = searchExpression(userText);
    if (expression.isEmpty() || ids.isEmpty())
        return snippets;
    // A snippet walks the article's whole text: only for the ids asked, which
    // are numbers of our own, written into the list.
    QStringList list;
    for (qint32 id : ids)
        list.append(QString::number(id));
    const QString idList = list.join(QLatin1Char(','));
    const QString marks = QStringLiteral("TEXT, %1, ?2, ?3, '…', 16").arg(kTextBodyColumn);
    // The snippets are made here from the articles' text, as the engine makes
    // them: its own snippet() gathers every instance of each word of the search
    // in the article from the index, and every word of a prefix again for each
    // id. Where that cannot be, the engine makes them; a prefix's matches are
    // then walked once (+rowid is no lookup).
    const SnippetMarks ours{QString(QChar(kMatchStart)).toStdString(), QString(QChar(kMatchEnd)).toStdString(), "…", 16};
    if (tokenizedSnippets(connection, searchTerms(userText), ids, ours, snippets)) {
        for (QString& text : snippets)
            text = text.simplified();
        return snippets;
    }
    snippets.clear();
    const bool prefix = expression.contains(QLatin1String("\"*"));
    Statement snippet = snippetStatement(connection, QStringLiteral("snippet(%1)").arg(marks),
                                         prefix ? QStringLiteral("+") : QString(), idList);
    snippet.bind(1, expression);
    snippet.bind(2, QString(QChar(kMatchStart)));
    snippet.bind(3, QString(QChar(kMatchEnd)));
    while (snippet.step(Context))
        snippets.insert(qint32(snippet.integer(0)), snippet.text(1).simplified());
    return snippets;
}

TextMatches searchArticleText(TextRanker& ranker, const QString& userText, int limit, int withSnippets)
{
    TextMatches matches;
    matches.total = countArticleText(ranker, userText);
    if (matches.total == 0)
        return matches;
    matches.first = rankedArticleText(ranker, userText, 0, limit);
    const int snipped = withSnippets < 0 ? int(matches.first.size()) : std::min(withSnippets, int(matches.first.size()));
    QList<qint32> ids;
    for (int i = 0; i < snipped; ++i)
        ids.append(matches.first[i].articleId);
    QHash<qint32, QString> snippets;
    if (ids.isEmpty() || !snippetsOnWorkers(ranker, userText, ids, snippets))
        snippets = articleSnippets(ranker.connection(), userText, ids);
    for (int i = 0; i < snipped; ++i)
        matches.first[i].snippet = snippets.value(matches.first[i].articleId);
    return matches;
}

TextMatches searchArticleText(Connection& connection, const QString& userText, int limit, int withSnippets)
{
    TextRanker ranker(connection);
    return searchArticleText(ranker, userText, limit, withSnippets);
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
