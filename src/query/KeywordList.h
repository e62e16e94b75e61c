#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace vantry {

// The query dialog's keyword list: every keyword of KEYWORD.DB once, without regard
// to case, sorted; what was read before a failure, and the failure.
struct KeywordListing {
    QStringList keywords;
    std::exception_ptr failure;
};

// Reads the list on the calling thread through the directory's shared connection.
KeywordListing readKeywordList(const QString& databaseDir);

// Reads the list on a worker thread with a connection of its own. Dropping it
// before it is taken stops the reading and waits for the thread.
class KeywordListAhead {
public:
    // `eachStopCheck` hears, on the worker, each look at whether to stop and its
    // answer (tests: the reading is under way, and stops at the first yes).
    explicit KeywordListAhead(const QString& databaseDir, std::function<void(bool stopAsked)> eachStopCheck = {});
    ~KeywordListAhead();
    KeywordListAhead(const KeywordListAhead&) = delete;
    KeywordListAhead& operator=(const KeywordListAhead&) = delete;

    // Waits for the reading to end. Once only.
    KeywordListing take();

private:
    std::shared_ptr<std::atomic_bool> stop_;
    std::future<KeywordListing> listing_;
};

} // namespace vantry
