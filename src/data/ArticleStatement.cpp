/*
 * Turns an article query into the SQL text the engine runs, its values kept apart to be bound by
 * name, and records what is known of the rows that come back. The catalogue is read first for the
 * table's key and its usable index orders. Those facts and the criteria then give the statement,
 * with flags telling whether its order is total and whether an index can deliver it. Conditions
 * and their values are added together, so each parameter in the text has its value.
 */
#include "data/ArticleStatement.h"
#include "data/Connection.h"
#include "data/FieldNames.h"
#include "data/Statement.h"
#include "platform/Error.h"

namespace vantry {
namespace {

QString articleField(const QString& name) { return field::inTable(QStringLiteral("ARTICLE"), name); }

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The key columns of each full index of the table, in index order, in ascending
// order and the default collation; other indexes give no order a statement asks for.
std::vector<QStringList> plainIndexes(Connection& connection, const QString& schema)
{
    std::vector<QStringList> out;
    const QString context = QStringLiteral("Reading the indexes of table ARTICLE");
    Statement list = connection.tryPrepare("SELECT name FROM pragma_index_list(?1, ?2) WHERE partial = 0");
    if (list.isNull())
        return out;
    list.bind(1, QStringLiteral("ARTICLE"));
    list.bind(2, schema);
    QStringList names;
    while (list.step(context))
        names.append(list.text(0));
    for (const QString& index : names) {
        // key = 1 leaves out the row id or key columns the engine appends to an index, which
        // index_xinfo lists as well.
        Statement info = connection.tryPrepare(
            "SELECT name, desc, coll FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno");
        if (info.isNull())
            continue;
        info.bind(1, index);
        info.bind(2, schema);
        QStringList columns;
        bool plain = true;
        while (info.step(context)) {
            // An expression in an index has a NULL name, so the type test rejects it. One
            // descending, expression or non-BINARY column drops the whole index, even when it
            // stands after the columns a caller looks for.
            plain = plain && info.type(0) == Statement::Type::Text && info.integer(1) == 0
                    && info.text(2).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
            columns.append(info.text(0));
        }
        if (plain)
            out.push_back(columns);
    }
    return out;
}

// Tests for a prefix: an index on issue, page and a third column leads with issue and page, while
// one on issue alone is too short.
bool leadsWith(const QStringList& columns, const QStringList& wanted)
{
    if (columns.size() < wanted.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (!sameName(columns[i], wanted[i]))
            return false;
    return true;
}

QVariant issueValue(const QString& issueText)
{
    // As the engine reads the number the dialog shows: a whole number, or beyond 64 bits a real.
    const QString literal = issueLiteral(issueText);
    bool whole = false;
    // The literal 9223372036854775808 is one past the qint64 range, so the conversion fails and it
    // is bound as a double.
    const qint64 issue = literal.toLongLong(&whole);
    return whole ? QVariant(issue) : QVariant(literal.toDouble());
}

} // namespace

ArticleTableFacts articleTableFactsOf(Connection& connection)
{
    ArticleTableFacts facts;
    try {
        const QString name = connection.schemaOf(QStringLiteral("ARTICLE"));
        const QString context = QStringLiteral("Reading the key of table ARTICLE");
        Statement info = connection.tryPrepare("SELECT name, type FROM pragma_table_info(?1, ?2) WHERE pk > 0");
        if (!info.isNull()) {
            info.bind(1, QStringLiteral("ARTICLE"));
            info.bind(2, name);
            QStringList keys;
            bool integer = false;
            while (info.step(context)) {
                keys.append(info.text(0));
                integer = info.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            }
            // A key of several columns has no single column that is the row id, so integerKey
            // stays empty; the type kept in the loop counts for a lone key column.
            if (keys.size() == 1 && integer)
                facts.integerKey = keys.front(); // the row id itself: unique, never NULL
        }
        for (const QStringList& index : plainIndexes(connection, name)) {
            facts.issuePageIndex = facts.issuePageIndex || leadsWith(index, {field::Issue, field::PageNumber});
            facts.typeIssuePageIndex = facts.typeIssuePageIndex
                                        || leadsWith(index, {field::ArticleType, field::Issue, field::PageNumber});
        }
        // Set last, so an Error thrown on the way here leaves it false.
        facts.read = true;
    } catch (const Error&) {
        // Nothing known: the statement runs as it stands, its rows kept as read. It reports the fault itself.
    }
    return facts;
}

void BoundValues::bindTo(Statement& statement) const
{
    for (const auto& [name, value] : values) {
        const int at = statement.parameterIndex(name.constData());
        // A name the statement lacks is passed over, so one set of values can serve statements
        // that use just some of them.
        if (at <= 0)
            continue;
        switch (value.typeId()) {
        case QMetaType::LongLong: statement.bind(at, value.toLongLong()); break;
        case QMetaType::Double: statement.bindReal(at, value.toDouble()); break;
        // Any other variant type goes in as text, an int included: a number must be added as
        // qint64 or double to be bound as one.
        default: statement.bind(at, value.toString()); break;
        }
    }
}

QStringList typeAndIssueTerms(const QueryCriteria& c, BoundValues& values)
{
    QStringList terms;
    if (c.type) {
        terms << articleField(field::ArticleType) + QStringLiteral(" = :type");
        values.add(":type", c.typeText);
    }
    if (c.issue) {
        terms << articleField(field::Issue) + QStringLiteral(" = :issue");
        values.add(":issue", issueValue(c.issueText));
    }
    return terms;
}

KeywordPattern keywordPatternOf(const QueryCriteria& c)
{
    // Search text is not escaped, so a % or _ typed in it works as a wildcard, and the added signs
    // let it match anywhere in the keyword.
    if (c.search)
        return {QLatin1Char('%') + c.searchText + QLatin1Char('%'), {}};
    // Every spelling of the chosen keyword; a wildcard or escape sign in it stands for itself.
    QString escaped;
    for (const QChar ch : c.keywordText) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    // Equal length means no sign was escaped, and no ESCAPE clause is needed. A keyword of 50%
    // becomes 50\% and takes the other return.
    if (escaped.size() == c.keywordText.size())
        return {c.keywordText, {}};
    return {escaped, QStringLiteral("\\")};
}

RunStatement runStatementOf(const ArticleQuery& query, const ArticleTableFacts& table, const QString& blank)
{
    RunStatement run;
    const bool criteria = query.kind == ArticleQuery::Kind::Criteria;
    const QueryCriteria& c = query.criteria;
    const bool keywords = query.readsKeywords();
    QStringList terms;
    if (criteria && c.author) {
        QStringList either;
        // One :author parameter stands in all three comparisons, so a single bound value serves
        // them.
        for (int k = 0; k < 3; ++k)
            either << articleField(field::author(k)) + QStringLiteral(" = :author");
        // AND binds tighter than OR: without the parentheses the type and issue conditions would
        // apply to the last author column alone.
        terms << QLatin1Char('(') + either.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        run.values.add(":author", c.authorId);
    }
    if (criteria)
        terms << typeAndIssueTerms(c, run.values);
    if (keywords) {
        terms << articleField(field::ArticleId) + QStringLiteral(" = ") + field::inTable(QStringLiteral("KEYWORD"), field::ArticleId);
        const KeywordPattern like = keywordPatternOf(c);
        QString term = field::inTable(QStringLiteral("KEYWORD"), field::Keyword) + QStringLiteral(" LIKE :pattern");
        run.values.add(":pattern", like.pattern);
        if (!like.escape.isEmpty()) {
            term += QStringLiteral(" ESCAPE :escape");
            run.values.add(":escape", like.escape);
        }
        terms << term;
    }

    // Without DISTINCT an article came once per matching keyword row.
    run.body = keywords ? QStringLiteral("SELECT DISTINCT ARTICLE.*") + blank + QStringLiteral("FROM ARTICLE, KEYWORD")
                        : QStringLiteral("SELECT *") + blank + QStringLiteral("FROM ARTICLE");
    if (!terms.isEmpty())
        run.body += blank + QStringLiteral("WHERE ") + terms.join(blank + QStringLiteral("AND "));

    // The table's key last makes the order total; an index on issue and page ends in it anyway.
    run.orderBy = QStringList{field::Issue, field::PageNumber};
    if (!table.integerKey.isEmpty())
        run.orderBy << table.integerKey;
    QStringList order;
    // Columns are qualified because KEYWORD has an article id field too. The key's name comes from
    // the table itself, so a quote in it is doubled here, while orderBy keeps the plain name.
    for (const QString& name : run.orderBy)
        order << field::inTable(QStringLiteral("ARTICLE"), QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    run.sql = run.body + blank + QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
    run.totalOrder = !table.integerKey.isEmpty();
    // With the type fixed by equality, the rows of one type lie in issue and page order within the
    // longer index. Without that condition the index would run by type first and could not give
    // the order.
    run.streams = table.issuePageIndex || (criteria && c.type && table.typeIssuePageIndex);
    run.oneTable = !keywords;
    return run;
}

RunStatement runStatementOfText(const QString& sql)
{
    RunStatement run;
    // The flags keep their false defaults and orderBy stays empty, so no order or uniqueness is
    // claimed for the rows.
    run.sql = sql;
    run.body = sql;
    return run;
}

} // namespace vantry
