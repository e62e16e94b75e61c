// Rewording a statement's layout (the lines the dialog shows, the blanks between
// the clauses of the statement that runs) leaves every shortcut in use: they are
// chosen by the query's value, never by its text.
#include "collection/CollectionWriter.h"
#include "core/ArticleQuery.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

namespace {

CollectionData taggedCollection()
{
    CollectionData d;
    d.authors = {{1, "Ann", ""}, {2, "Bo", ""}};
    for (qint64 id = 1; id <= 300; ++id) {
        ArticleRow r;
        r.id = id * 7 % 1009; // ids out of table order
        r.type = id % 3 ? QStringLiteral("Article") : QStringLiteral("Tip");
        r.title = QStringLiteral("Title %1").arg(id);
        r.author1 = 1 + id % 2;
        r.issue = 1 + id % 5;
        r.page = id % 4; // many ties on issue and page
        d.articles.append(r);
        if (id % 4 == 0)
            d.keywords.append({r.id, QStringLiteral("Grid")});
        if (id % 6 == 0)
            d.keywords.append({r.id, QStringLiteral("GRIDS and more")});
    }
    return d;
}

QueryCriteria criteria(void (*set)(QueryCriteria&))
{
    QueryCriteria c;
    set(c);
    return c;
}

// Each shortcut with the queries that take it on a collection the tool wrote.
struct Case {
    const char* name;
    ArticleQuery query;
    bool storedCount, keywordPostings, seeks;
};

QList<Case> cases()
{
    return {
        {"whole list", ArticleQuery::wholeList(), true, false, true},
        {"whole list on one line", ArticleQuery::wholeList(true), true, false, true},
        {"no tick", ArticleQuery::matching({}), true, false, true},
        {"type", ArticleQuery::matching(criteria([](QueryCriteria& c) { c.type = true, c.typeText = "Tip"; })), true,
         false, true},
        {"type and issue",
         ArticleQuery::matching(criteria([](QueryCriteria& c) { c.type = c.issue = true, c.typeText = "Tip", c.issueText = "+3"; })),
         true, false, true},
        {"author", ArticleQuery::matching(criteria([](QueryCriteria& c) { c.author = true, c.authorId = 2; })), false, false,
         true},
        {"keyword search",
         ArticleQuery::matching(criteria([](QueryCriteria& c) { c.search = true, c.searchText = "GRID"; })), false, true,
         false},
        {"chosen keyword with an issue", ArticleQuery::matching(criteria([](QueryCriteria& c) {
             c.keyword = c.issue = true, c.keywordText = "grid", c.issueText = "2";
         })),
         false, true, false},
    };
}

QList<QList<QVariant>> rowsOf(Query& q)
{
    QList<QList<QVariant>> rows;
    for (int row = 0; row < q.rowCount(); ++row) {
        QList<QVariant> values;
        for (const QString& name : q.fieldNames())
            values << q.valueAt(row, name);
        rows << values;
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Query::Wording)

class TestQueryWording : public QObject {
    Q_OBJECT
private slots:
    void everyShortcutWhateverTheWording_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Query::Wording>("wording");
        Query::Wording blanks;
        // A blank more at the end of every shown line, one more inside the first.
        blanks.shown = [](const QStringList& lines) {
            QStringList out;
            for (const QString& line : lines)
                out << line + QLatin1Char(' ');
            out[0].replace(QLatin1String("SELECT"), QLatin1String("SELECT "));
            return out;
        };
        blanks.blank = QStringLiteral("  \n\t ");
        Query::Wording oneLine;
        oneLine.shown = [](const QStringList& lines) { return QStringList{lines.join(QLatin1Char(' ')) + QLatin1Char(' ')}; };
        oneLine.blank = QStringLiteral(" ");
        for (int i = 0; i < cases().size(); ++i) {
            QTest::addRow("%s, as shipped", cases()[i].name) << i << Query::Wording();
            QTest::addRow("%s, blanks added", cases()[i].name) << i << blanks;
            QTest::addRow("%s, on one line", cases()[i].name) << i << oneLine;
        }
    }

    void everyShortcutWhateverTheWording()
    {
        QFETCH(int, index);
        QFETCH(Query::Wording, wording);
        const Case c = cases()[index];
        const bool reworded = bool(wording.shown);
        // A collection of its own: no count is kept on its connection yet.
        QTemporaryDir dir;
        writeCollection(dir.path(), taggedCollection());

        Query q;
        q.setDatabaseDir(dir.path());
        q.setWording(wording);
        q.openQuery(c.query);
        QCOMPARE(q.shortcuts().storedCount, c.storedCount);
        QCOMPARE(q.shortcuts().keywordPostings, c.keywordPostings);
        QCOMPARE(q.seeksByKey(), c.seeks);
        if (c.query.isEveryArticle()) {
            q.openQuery(c.query); // every article again: the count kept from the open before
            QVERIFY(q.shortcuts().keptCount);
        }

        // The seam took: the statement reads otherwise, the rows are the same.
        QCOMPARE(q.sql() != shownStatement(c.query), reworded);
        Query plain;
        plain.setDatabaseDir(dir.path());
        plain.openQuery(c.query);
        QVERIFY(q.rowCount() > 0);
        QCOMPARE(rowsOf(q), rowsOf(plain));
    }
};

QTEST_MAIN(TestQueryWording)
#include "test_query_wording.moc"
