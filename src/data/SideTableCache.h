#pragma once
#include "data/AuthorDirectory.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vantry {

// The user's cache of side tables for collections that lack the tool's own (a
// publisher's tables, or ours from before the side tables): one file per state
// of a collection, in $XDG_CACHE_HOME/vantry/, named from its table files'
// identity and change counters, so that a changed collection finds no file of
// its old state. Nothing is ever written beside the tables.

// The identity of the collection in `dir`: for each table file its full path,
// device, inode, size, time of last change and the change counter of its header;
// empty when ARTICLE.DB or AUTHOR.DB cannot be read (KEYWORD.DB may be missing).
QString collectionIdentity(const QString& dir);

// The cache's directory, and its file for a collection of that identity.
QString sideTableCacheDir();
QString sideTableCacheFile(const QString& identity);

// At most this many bytes of cache files are kept: the least recently used go first.
inline constexpr qint64 SideTableCacheBytes = 256LL * 1024 * 1024;

// Deletes the least recently used cache files (never `keep`) until the rest
// take at most `maxBytes`, together with any half-written file left behind.
void trimSideTableCache(const QString& keep, qint64 maxBytes = SideTableCacheBytes);

class Connection;

// The authors' ids and names with their table rows, in key order, for start-up
// to read without the biographies' pages (the tool's index of them does the same).
inline constexpr char kAuthorNameTable[] = "AUTHOR_NAME";

// The cache's own stamp: the identity of the collection its file was written for.
inline constexpr char kSideTableCacheStampTable[] = "SIDE_TABLE_CACHE";

// The schema the cache file of `connection`'s collection is attached as (read-only,
// attached on first use), for the side tables the tool did not store; empty when
// there is none, or the file under that name is not this collection's.
QString cachedSideTables(Connection& connection);

// What the writing found or did, for tests and the bench.
enum class CacheOutcome { NotNeeded, AlreadyThere, Written, Stopped, Failed };

// Writes the cache file of the collection in `dir` unless the tool's side tables
// or a matching cache file are there. `stopped` is asked between rows.
CacheOutcome writeSideTableCache(const QString& dir, const AuthorList& authors, const std::function<bool()>& stopped = {});

// The same on a thread of its own at the lowest priority; stopped and awaited
// when destroyed. `done` runs on that thread when the writing is over.
class SideTableCacheWriter {
public:
    SideTableCacheWriter(const QString& dir, AuthorList authors, std::function<void(CacheOutcome)> done = {});
    ~SideTableCacheWriter();
    SideTableCacheWriter(const SideTableCacheWriter&) = delete;
    SideTableCacheWriter& operator=(const SideTableCacheWriter&) = delete;

private:
    std::shared_ptr<std::atomic_bool> stop_;
    std::thread thread_;
};

} // namespace vantry
