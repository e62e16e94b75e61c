#include "collection/ArticleCountWriter.h"
#include "data/ArticleCountTable.h"
#include "data/TableFileWriter.h"

namespace vantry {

void writeArticleCounts(TableFileWriter& file, qint64 fileVersion)
{
    qint64 digest = 0;
    {
        Statement userVersion = file.prepare("PRAGMA user_version");
        if (userVersion.step({}))
            digest = userVersion.integer(0);
    }
    if (digest == 0)
        return;
    const QByteArray counts(kArticleCountTable), stamp(kArticleCountStampTable);
    file.exec("DROP TABLE IF EXISTS " + counts);
    file.exec("DROP TABLE IF EXISTS " + stamp);
    // The two fields as ARTICLE declares them, so that a condition compares each pair as it does the articles.
    file.exec("CREATE TABLE " + counts + " (\"Article Type\" TEXT, \"Issue #\" INTEGER, \"Articles\" INTEGER)");
    // The engine's own grouping: one row per pair it tells apart, NULLs included.
    file.exec("INSERT INTO " + counts
              + " SELECT \"Article Type\", \"Issue #\", count(*) FROM ARTICLE GROUP BY \"Article Type\", \"Issue #\"");
    file.exec("CREATE TABLE " + stamp + " (\"Article File Version\" INTEGER, \"Article Order\" INTEGER)");
    Statement row = file.prepare(("INSERT INTO " + stamp + " VALUES (?, ?)").constData());
    row.bind(1, fileVersion);
    row.bind(2, digest);
    file.insert(row);
}

} // namespace vantry
