/*
 * Supplies a small collection of articles, authors and keywords, and two ways to ask which article
 * ids some criteria find. expectedIds filters the row lists in memory without any SQL, while
 * runIds sends a finished statement through Query to a collection on disk. Fixture writes that
 * collection from the same lists, so a changed row moves both answers together. Both return their
 * ids in ascending order and can be compared directly.
 */
#include "QueryFixture.h"
#include "data/FieldNames.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QRegularExpression>

#include <algorithm>

namespace vantry::testing::queryfixture {
namespace {

// LIKE as the engine applies it: % any run, _ any one character, letters without case.
bool likeMatches(const QString& pattern, const QString& text)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == QLatin1Char('%'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // The anchors make the pattern cover the whole text, and the dot option lets % run across the
    // line break in "two\nlines". With $ in place of \z a trailing newline would slip through.
    const QRegularExpression re(QStringLiteral("\\A") + rx + QStringLiteral("\\z"),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

} // namespace

QueryCriteria make(const QString& ticks)
{
    QueryCriteria c;
    c.type = ticks.contains(QLatin1Char('T'));
    c.issue = ticks.contains(QLatin1Char('I'));
    c.author = ticks.contains(QLatin1Char('A'));
    c.keyword = ticks.contains(QLatin1Char('K'));
    c.search = ticks.contains(QLatin1Char('S'));
    // The texts are set whatever is ticked, so an unticked box still has a value behind it that
    // must not influence the result.
    c.typeText = QStringLiteral("Tip");
    c.issueText = QStringLiteral("12");
    c.authorId = 17;
    c.keywordText = QStringLiteral("Grid");
    c.searchText = QStringLiteral("GRID");
    return c;
}

QList<FixtureArticle> articles()
{
    QList<FixtureArticle> list;
    auto add = [&](int id, const char* type, int issue, int page, int a1, int a2, int a3) {
        FixtureArticle a;
        a.id = id;
        a.type = QString::fromLatin1(type);
        a.title = QStringLiteral("Title %1").arg(id);
        a.issue = issue;
        a.page = page;
        a.author1 = a1;
        a.author2 = a2;
        a.author3 = a3;
        list << a;
    };
    // Author 1 stands first in article 1, second in article 2 and third in article 3, so a search
    // that skips one of the three places loses an article. 0 fills a place without an author.
    add(1, "Article", 12, 10, 1, 0, 0);
    add(2, "Tip", 12, 40, 2, 1, 0);
    add(3, "Tip", 13, 5, 3, 0, 1);
    add(4, "Review", 13, 20, 2, 0, 0);
    add(5, "Clinic", 14, 8, 0, 0, 0);
    add(6, "Tip", 14, 30, 1, 2, 3);
    return list;
}

QList<FixtureKeyword> keywords()
{
    return {{1, QStringLiteral("Grid")},
            {1, QStringLiteral("Say \"Hi\"")},
            {2, QStringLiteral("grid lines")},
            {2, QStringLiteral("100% Pure")},
            {2, QStringLiteral("Grid")},
            {3, QStringLiteral("Under_score")},
            {3, QStringLiteral("C:\\Path")},
            {4, QStringLiteral("O'Brien")},
            {4, QStringLiteral("two\nlines")},
            {4, QStringLiteral("GRID")}, // the same keyword in another spelling
            {5, LongKeyword},
            {5, QStringLiteral("UnderXscore")},
            {5, QStringLiteral("100 Pure")},
            {6, QStringLiteral("Gridlock")},
            {6, QStringLiteral("Zeta")}};
}

Fixture::Fixture()
{
    collection.writeArticles(articles());
    collection.writeAuthors({{1, QStringLiteral("Ann Author"), {}},
                             {2, QStringLiteral("Bob Writer"), {}},
                             {3, QStringLiteral("Cy Coder"), {}}});
    collection.writeKeywords(keywords());
}

QList<int> expectedIds(const QueryCriteria& c, int authorId)
{
    // The author is the parameter, not c.authorId. With make("K") the keyword Grid gives 1, 2 and
    // 4, the last through its spelling GRID; with make("S") %GRID% also finds Gridlock and gives
    // 1, 2, 4 and 6.
    QList<int> ids;
    for (const FixtureArticle& a : articles()) {
        if (c.type && a.type != c.typeText)
            continue;
        if (c.issue && a.issue != c.issueText.toInt())
            continue;
        if (c.author && a.author1 != authorId && a.author2 != authorId && a.author3 != authorId)
            continue;
        if (!c.keyword && !c.search) {
            ids << a.id;
            continue;
        }
        for (const FixtureKeyword& k : keywords()) {
            if (k.articleId != a.id)
                continue;
            const bool match = c.search ? likeMatches(QLatin1Char('%') + c.searchText + QLatin1Char('%'), k.keyword)
                                        : k.keyword.toCaseFolded() == c.keywordText.toCaseFolded();
            // Article 2 matches the search with both "grid lines" and "Grid" but must count once.
            if (match && !ids.contains(a.id))
                ids << a.id;
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<int> runIds(const QString& dir, const QStringList& lines)
{
    Query query;
    query.setDatabaseDir(dir);
    query.setSql(lines);
    query.open();
    QList<int> ids;
    QPair<int, int> previous{0, 0};
    for (int row = 0; row < query.rowCount(); ++row) {
        const QPair<int, int> place{query.valueAt(row, field::Issue).toInt(),
                                    query.valueAt(row, field::PageNumber).toInt()};
        // Pairs compare by issue first, then page: (12, 40) before (13, 5) is in order, and equal
        // places pass. This has to happen before the sort below, which discards the row order.
        // Repeated ids are kept, so a doubled row shows up in a comparison.
        if (place < previous)
            throw Error(kind::General, QStringLiteral("rows out of order"));
        previous = place;
        ids << query.valueAt(row, field::ArticleId).toInt();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace vantry::testing::queryfixture
