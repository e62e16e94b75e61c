#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry {

class Connection;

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

// The articles whose text holds every word of `userText` (see searchExpression),
// ranked by BM25, best first; ties by article id. Raises Error.
TextMatches searchArticleText(Connection& connection, const QString& userText, int limit);

// The same articles, in the same order, as an article-query statement in the
// program's local SQL (whole ARTICLE rows).
QStringList textMatchesStatement(const QString& userText);

// A snippet as HTML: the text escaped, the marked words in <b>.
QString snippetHtml(const QString& snippet);
// A snippet as plain text, marks dropped.
QString snippetPlain(const QString& snippet);

} // namespace vantry
