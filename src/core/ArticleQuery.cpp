/*
 * Builds the values that say what the article list holds, answers questions about them and turns
 * them into the lines shown to the user. The three factories set the kind together with the fields
 * that belong to it; the other functions branch on that kind first, since the remaining fields
 * keep their defaults.
 */
#include "core/ArticleQuery.h"

namespace vantry {

ArticleQuery ArticleQuery::wholeList(bool oneLine)
{
    ArticleQuery q;
    q.oneLine = oneLine;
    return q;
}

ArticleQuery ArticleQuery::matching(const QueryCriteria& criteria)
{
    ArticleQuery q;
    q.kind = Kind::Criteria;
    q.criteria = criteria;
    return q;
}

ArticleQuery ArticleQuery::ranked(const QString& findText, std::vector<qint64> ids)
{
    ArticleQuery q;
    q.kind = Kind::Ranked;
    q.findText = findText;
    q.rankedIds = std::move(ids);
    return q;
}

bool ArticleQuery::narrows() const
{
    // Whether ticks narrow anything is decided by buildQueryStatement, so this answer and the
    // shown statement cannot disagree.
    return kind == Kind::Criteria && buildQueryStatement(criteria).narrows;
}

bool ArticleQuery::readsKeywords() const
{
    return kind == Kind::Criteria && (criteria.keyword || criteria.search);
}

// Ranked matches are never every article here, however many ids they hold.
bool ArticleQuery::isEveryArticle() const
{
    return kind == Kind::WholeList || (kind == Kind::Criteria && !narrows());
}

bool ArticleQuery::isTypeAndIssueOnly() const
{
    return kind == Kind::WholeList
           || (kind == Kind::Criteria && !criteria.author && !criteria.keyword && !criteria.search);
}

bool ArticleQuery::operator==(const ArticleQuery& o) const
{
    // Texts and ids are compared even where their tick is off, so two queries with the same ticks
    // but different leftover values are unequal.
    const QueryCriteria &a = criteria, &b = o.criteria;
    return kind == o.kind && oneLine == o.oneLine && rankedIds == o.rankedIds && findText == o.findText
           && a.type == b.type && a.issue == b.issue && a.author == b.author && a.keyword == b.keyword
           && a.search == b.search && a.typeText == b.typeText && a.issueText == b.issueText
           && a.authorId == b.authorId && a.keywordText == b.keywordText && a.searchText == b.searchText;
}

QStringList wholeListLines(bool oneLine)
{
    const QString select = QStringLiteral("SELECT * FROM ARTICLE");
    const QString order = QStringLiteral(R"(ORDER BY ARTICLE."Issue #", ARTICLE."Page Number")");
    if (oneLine)
        return {select + QLatin1Char(' ') + order};
    return {select, order};
}

QStringList shownStatement(const ArticleQuery& query)
{
    switch (query.kind) {
    case ArticleQuery::Kind::Criteria: return buildQueryStatement(query.criteria).lines;
    // Find has no statement to show, so its words stand in for one.
    case ArticleQuery::Kind::Ranked: return {QStringLiteral("Find: ") + query.findText};
    case ArticleQuery::Kind::WholeList: break;
    }
    return wholeListLines(query.oneLine);
}

} // namespace vantry
