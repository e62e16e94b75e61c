/*
 * Supplies the keyword list from the stored copy if that can be read, otherwise by walking every
 * row of KEYWORD.DB. readKeywordList() does this on the calling thread; KeywordListAhead runs the
 * same two steps on a worker with separate connections. The worker shares only a stop flag with
 * its owner, and its result is handed over through a future.
 */
#include "query/KeywordList.h"
#include "data/Connection.h"
#include "data/KeywordListTable.h"
#include "data/TableReader.h"
#include "data/DistinctTexts.h"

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
            // fromRawData() wraps the row's bytes without copying, so a repeated keyword costs
            // only a lookup.
            if (!seen.contains(QByteArray::fromRawData(bytes.data(), bytes.size()))) {
                // The set needs a copy of its own, since its entries must outlast the move to the
                // next row.
                seen.insert(bytes.toByteArray());
                // Spellings such as "Chess" and "CHESS" differ in bytes, so both get this far.
                keywords.add(table.fieldText(field));
            }
            table.next();
        }
    } catch (...) {
        // An exception ends the reading but not the function: the table is still closed, and the
        // keywords gathered so far are returned beside the failure.
        listing.failure = std::current_exception();
    }
    table.close();
    listing.keywords = keywords.sorted();
    return listing;
}

// The list the collection tool stored, when it is there and sound; a fault of the
// keyword table itself is left for the full read to report.
template <typename OpenConnection>
std::optional<QStringList> storedList(OpenConnection open)
{
    try {
        // Opened inside the try, so a connection that cannot be made also leads to the full read.
        const auto connection = open();
        return readStoredKeywordList(*connection);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

KeywordListing readKeywordList(const QString& databaseDir)
{
    // Tests whether a stored list was obtained, not whether it has entries: an empty one is
    // returned as it is.
    if (auto stored = storedList([&] { return Connection::forDirectory(databaseDir); }))
        return {*stored, {}};
    TableReader table;
    return readWith(table, databaseDir);
}

KeywordListAhead::KeywordListAhead(const QString& databaseDir, std::function<void(bool)> eachStopCheck)
    : stop_(std::make_shared<std::atomic_bool>(false))
{
    // The task captures copies and the shared flag, not this, so it does not depend on the
    // object's members.
    listing_ = std::async(std::launch::async, [databaseDir, stop = stop_, eachStopCheck = std::move(eachStopCheck)] {
        const auto stopAsked = [&stop, &eachStopCheck] {
            // Loaded once, so the listener hears the same answer the reader gets.
            const bool asked = stop->load();
            if (eachStopCheck)
                eachStopCheck(asked);
            return asked;
        };
        auto ownConnection = [&] {
            auto connection = Connection::ownFor(databaseDir);
            connection->stopWhen(stopAsked);
            return connection;
        };
        if (auto stored = storedList(ownConnection))
            return KeywordListing{*stored, {}};
        TableReader table;
        table.setOwnConnection(stopAsked);
        return readWith(table, databaseDir);
    });
}

KeywordListAhead::~KeywordListAhead()
{
    // After take() the future is no longer valid, and there is nothing to stop.
    if (!listing_.valid())
        return;
    // Set before waiting; otherwise the destructor would sit through the whole read.
    stop_->store(true);
    listing_.wait();
}

// get() empties the future, hence a single call; it also rethrows an exception that escaped the
// task.
KeywordListing KeywordListAhead::take() { return listing_.get(); }

} // namespace vantry
