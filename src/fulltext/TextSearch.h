#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry {

class Connection;
class TextRanker;

// Marks around the matched words in a snippet, before it is turned into HTML.
inline constexpr char16_t kMatchStart = u'\uE000';
inline constexpr char16_t kMatchEnd = u'\uE001';

struct TextMatch {
    qint32 articleId = 0;
    QString title;
    QString type;
    qint32 issue = 0;
    QString snippet; // with kMatchStart/kMatchEnd around each matched word
};

struct TextMatches {
    int total = 0;          // matching articles
    QList<TextMatch> first; // the best `limit` of them, best first
};

// How many articles' text holds every word of `userText` (see searchExpression).
// Raises Error, as do the others. Each takes a ranker, which keeps what a
// further call for the same text needs, or a connection, for one call.
int countArticleText(TextRanker& ranker, const QString& userText);
int countArticleText(Connection& connection, const QString& userText);

// Those articles ranked by BM25, best first, ties by article id: `limit` of them
// from `offset` on, without snippets.
QList<TextMatch> rankedArticleText(TextRanker& ranker, const QString& userText, int offset, int limit);
QList<TextMatch> rankedArticleText(Connection& connection, const QString& userText, int offset, int limit);

// The snippets of the articles `ids` for `userText`, by article id, in one statement.
QHash<qint32, QString> articleSnippets(Connection& connection, const QString& userText, const QList<qint32>& ids);

// The count and the best `limit` matches, the first `withSnippets` of them
// (all when negative) with their snippets.
TextMatches searchArticleText(TextRanker& ranker, const QString& userText, int limit, int withSnippets = -1);
TextMatches searchArticleText(Connection& connection, const QString& userText, int limit, int withSnippets = -1);

// The same articles, in the same order, as an article-query statement in the
// program's local SQL (whole ARTICLE rows).
QStringList textMatchesStatement(const QString& userText);

// A snippet as HTML: the text escaped, the marked words in <b>.
QString snippetHtml(const QString& snippet);
// A snippet as plain text, marks dropped.
QString snippetPlain(const QString& snippet);

} // namespace vantry
