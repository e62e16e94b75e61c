/*
 * Ranks the articles inside the file being written: it reads the digest from the file's user
 * version, builds an author directory from the rows at hand and passes both to the shared rank
 * writer, with statements prepared on that same file.
 */
#include "collection/ArticleRankWriter.h"
#include "data/ArticleRankTable.h"
#include "data/TableFileWriter.h"

#include <algorithm>

namespace vantry {

void writeStoredRanks(TableFileWriter& file, const QList<AuthorRow>& authors, qint64 fileVersion)
{
    qint64 digest = 0;
    {
        Statement userVersion = file.prepare("PRAGMA user_version");
        if (userVersion.step({}))
            digest = userVersion.integer(0);
    }
    // Zero is also what a file with no user version set reports, so such a file gets no ranks.
    if (digest == 0)
        return;
    // The directory as the program loads it from the author file: in key order.
    QList<const AuthorRow*> byId;
    for (const AuthorRow& a : authors)
        byId.append(&a);
    std::sort(byId.begin(), byId.end(), [](const AuthorRow* a, const AuthorRow* b) { return a->id < b->id; });
    AuthorList directory;
    for (const AuthorRow* a : byId)
        directory.append(a->id, a->name.toUtf8(), {});
    writeArticleRanks(
        file, [&](const QString& sql) { return file.prepare(sql.toUtf8().constData()); }, directory,
        {fileVersion, digest, QString()}, {}, digest);
}

} // namespace vantry
