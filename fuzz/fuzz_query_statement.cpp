// The statement the query dialog builds, for any criteria and any search text:
// it always runs, and it lists exactly the article rows the criteria describe,
// one row per keyword row that meets the keyword condition (LIKE semantics for
// the search: % any run, _ any one character, case ignored).
#include "FuzzFixture.h"

#include "core/QueryStatement.h"
#include "data/AuthorDirectory.h"
#include "data/Query.h"
#include "data/SqlFunctions.h"
#include "platform/Error.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QMap>
#include <QRegularExpression>

#include <optional>

using namespace vantry;
using namespace vantry::fuzz;

namespace {

// The issue number the box's text stands for; none when it is not a whole number.
std::optional<qint64> issueOf(const QString& text)
{
    // Leading zeros stay out of the second group: "007" gives 7, while "-0" leaves it empty and
    // counts as 0. Unlike $, \z refuses a trailing line feed.
    static const QRegularExpression number(QStringLiteral(R"(\A([+-]?)0*([0-9]*)\z)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || text.isEmpty() || text == u"+" || text == u"-")
        return std::nullopt;
    const QString digits = m.captured(2);
    if (digits.size() > 15)
        return std::nullopt; // larger than any issue
    const qint64 value = digits.isEmpty() ? 0 : digits.toLongLong();
    return m.captured(1) == u"-" ? -value : value;
}

// Works out the answer from the fixture's rows in memory, without SQL. The criteria are joined by
// AND, and the map gives each listed article's id with the number of rows expected for it, which
// is 1 however many of its keywords match.
QMap<qint64, int> expectedRows(const QueryCriteria& c, qint64 authorId)
{
    const CollectionData& d = fixture().data;
    const std::optional<qint64> issue = issueOf(c.issueText);
    QMap<qint64, int> rows;
    for (const ArticleRow& a : d.articles) {
        if (c.type && a.type != c.typeText)
            continue;
        // A text that is no number rules out every article; it does not switch the criterion off.
        if (c.issue && (!issue || a.issue != *issue))
            continue;
        if (c.author && a.author1 != authorId && a.author2 != authorId && a.author3 != authorId)
            continue;
        int n = 1;
        // When both flags are set, the search alone decides. An article without keywords, such as
        // 120, fails even an empty search, although the pattern %% matches any keyword.
        if (c.search || c.keyword) {
            n = 0;
            for (const KeywordRow& k : d.keywords) {
                if (k.articleId != a.id)
                    continue;
                // Each article once; a picked keyword in any letter case.
                if (c.search ? likeMatches(QLatin1Char('%') + c.searchText + QLatin1Char('%'), k.keyword)
                             : k.keyword.toCaseFolded() == c.keywordText.toCaseFolded())
                    n = 1;
            }
        }
        if (n > 0)
            rows[a.id] = n;
    }
    return rows;
}

QString describe(const QueryCriteria& c, const QStringList& lines)
{
    // The four texts go into one arg() call, which replaces them in a single pass; chained calls
    // would also replace a "%9" that stands inside a fuzzed text.
    return QStringLiteral("T%1 I%2 A%3 K%4 S%5 type %6 issue %7 keyword %8 search %9\n")
               .arg(c.type)
               .arg(c.issue)
               .arg(c.author)
               .arg(c.keyword)
               .arg(c.search)
               .arg(c.typeText, c.issueText, c.keywordText, c.searchText)
        + lines.join(u'\n');
}

QString someText(FuzzedDataProvider& in, const Fixture& f)
{
    // Often a keyword of the collection, cut or not, so that rows are found.
    if (in.ConsumeBool() && !f.data.keywords.isEmpty()) {
        // Both ranges include their ends, so the cut may be empty or the whole keyword; "Grid"
        // from 1 with length 2 gives "ri".
        const QString k = f.data.keywords[in.ConsumeIntegralInRange<qsizetype>(0, f.data.keywords.size() - 1)].keyword;
        const qsizetype from = in.ConsumeIntegralInRange<qsizetype>(0, k.size());
        return k.mid(from, in.ConsumeIntegralInRange<qsizetype>(0, k.size() - from));
    }
    return textOf(in.ConsumeRandomLengthString(40));
}

} // namespace

// libFuzzer calls this once before the first input, so a failure to write the fixture is not
// blamed on an input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ensureApplication();
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fixture& f = fixture();
    FuzzedDataProvider in(data, size);
    static const QStringList types{"Article", "Review", "Tip", "Clinic", "Disk", "Misc"};

    QueryCriteria c;
    c.type = in.ConsumeBool();
    c.issue = in.ConsumeBool();
    c.author = in.ConsumeBool();
    c.keyword = in.ConsumeBool();
    c.search = in.ConsumeBool();
    c.typeText = types[in.ConsumeIntegralInRange<qsizetype>(0, types.size() - 1)];
    c.issueText = in.ConsumeBool() ? QString::number(in.ConsumeIntegralInRange(-1, 6))
                                   : textOf(in.ConsumeRandomLengthString(14));
    c.authorId = in.ConsumeIntegralInRange<qint64>(0, 6);
    c.keywordText = someText(in, f);
    c.searchText = someText(in, f);

    const BuiltStatement built = buildQueryStatement(c);
    FUZZ_CHECK(built.narrows == (c.type || c.issue || c.author || c.keyword || c.search), "flag %d for %s", built.narrows,
               shown(describe(c, built.lines)).constData());
    Query query;
    query.setDatabaseDir(f.dir);
    query.setSql(built.lines);
    QMap<qint64, int> got;
    try {
        query.open();
        for (query.first(); query.currentIndex() >= 0; query.next()) {
            ++got[query.fieldInt(QStringLiteral("Article ID"))];
            if (query.eof() || query.currentIndex() == query.rowCount() - 1)
                break;
        }
    } catch (const Error& e) {
        FUZZ_CHECK(false, "the statement failed: %s\n%s", e.what(), shown(describe(c, built.lines)).constData());
    }
    const QMap<qint64, int> want = expectedRows(c, c.authorId);
    FUZZ_CHECK(got == want, "%lld articles listed, %lld expected\n%s", qlonglong(got.size()), qlonglong(want.size()),
               shown(describe(c, built.lines)).constData());

    // The query as the main window opens it, from the value, its values bound: the same articles.
    QMap<qint64, int> fromValue;
    try {
        query.openQuery(ArticleQuery::matching(c));
        for (int row = 0; row < query.rowCount(); ++row)
            ++fromValue[qint64(query.valueAt(row, QStringLiteral("Article ID")).toLongLong())];
    } catch (const Error& e) {
        FUZZ_CHECK(false, "the query failed: %s\n%s", e.what(), shown(describe(c, built.lines)).constData());
    }
    FUZZ_CHECK(fromValue == want, "%lld articles from the value, %lld expected\n%s", qlonglong(fromValue.size()),
               qlonglong(want.size()), shown(describe(c, built.lines)).constData());
    return 0;
}
