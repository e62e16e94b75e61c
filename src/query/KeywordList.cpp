#include "query/KeywordList.h"
#include "data/TableReader.h"
#include "query/DistinctTexts.h"

#include <QSet>

namespace vantry {
namespace {

KeywordListing readWith(TableReader& table, const QString& databaseDir)
{
    DistinctTexts keywords;
    KeywordListing listing;
    try {
        table.setDatabaseDir(databaseDir);
        table.setTableName(QStringLiteral("KEYWORD.DB"));
        table.open();
        table.first();
        // Most rows repeat a keyword exactly: those are told by their bytes, without decoding.
        QSet<QByteArray> seen;
        const QString field = QStringLiteral("KEYWORD");
        while (!table.eof()) {
            const QByteArrayView bytes = table.fieldView(field);
            if (!seen.contains(QByteArray::fromRawData(bytes.data(), bytes.size()))) {
                seen.insert(bytes.toByteArray());
                keywords.add(table.fieldText(field));
            }
            table.next();
        }
    } catch (...) {
        listing.failure = std::current_exception();
    }
    table.close();
    listing.keywords = keywords.sorted();
    return listing;
}

} // namespace

KeywordListing readKeywordList(const QString& databaseDir)
{
    TableReader table;
    return readWith(table, databaseDir);
}

KeywordListAhead::KeywordListAhead(const QString& databaseDir) : stop_(std::make_shared<std::atomic_bool>(false))
{
    listing_ = std::async(std::launch::async, [databaseDir, stop = stop_] {
        TableReader table;
        table.setOwnConnection([stop] { return stop->load(); });
        return readWith(table, databaseDir);
    });
}

KeywordListAhead::~KeywordListAhead()
{
    if (!listing_.valid())
        return;
    stop_->store(true);
    listing_.wait();
}

KeywordListing KeywordListAhead::take() { return listing_.get(); }

} // namespace vantry
