// Any statement text through the article query on a small collection: it runs
// or fails with an Error, never crashes, and the table files stay as they were.
#include "FuzzFixture.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "platform/Error.h"

#include <QStringList>

#include <memory>

using namespace vantry;
using namespace vantry::fuzz;

namespace {

std::shared_ptr<Connection> sharedConnection()
{
    // The program's own bounds stop a statement that would run for hours (a cross
    // join of many tables, a recursive one): the harness adds none of its own.
    static std::shared_ptr<Connection> connection = Connection::forDirectory(fixture().dir);
    return connection;
}

void readSome(Query& query)
{
    FUZZ_CHECK(query.rowCount() >= 0, "row count %d", query.rowCount());
    const QStringList names = query.fieldNames();
    const int count = query.rowCount();
    int seen = 0;
    for (query.first(); seen < 20 && seen < count; query.next(), ++seen) {
        FUZZ_CHECK(query.currentIndex() == seen, "row %d stands at %d", seen, query.currentIndex());
        FUZZ_CHECK(recordPosition(&query) == seen + 1, "row %d has position %d", seen, recordPosition(&query));
        for (const QString& name : names) {
            (void)query.fieldText(name);
            (void)query.fieldInt(name);
            (void)query.fieldBytes(name);
        }
    }
    if (count > 0) {
        query.last();
        FUZZ_CHECK(query.currentIndex() == count - 1, "last row of %d stands at %d", count, query.currentIndex());
        query.next();
        FUZZ_CHECK(query.currentIndex() == count - 1 && query.eof(), "moving past the end left row %d",
                   query.currentIndex());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ensureApplication();
    sharedConnection();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray before = fixtureDigest();

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Query query;
    query.setDatabaseDir(fixture().dir);
    query.setSql(text.split(u'\n'));
    try {
        query.open();
        readSome(query);
    } catch (const Error&) {
        // A statement the engine refuses or stops: reported, as the program does.
    }
    query.close();

    const QByteArray after = fixtureDigest();
    FUZZ_CHECK(after == before, "the fixture's files changed after %s", shown(text.left(500)).constData());
    return 0;
}
