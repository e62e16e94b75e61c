#pragma once
#include "platform/MessageBoxes.h"

#include <QList>

namespace vantry::testing {

// Records every message box instead of showing it and answers from a queue.
// A box shown while no answer is queued and expectations are strict fails the
// running test at once. Installs itself on construction, removes itself on destruction.
class FakeMessageBoxes final : public MessageBoxes {
public:
    FakeMessageBoxes();
    ~FakeMessageBoxes() override;

    BoxAnswer show(const BoxRequest& request) override;

    // Answer for the next confirmation box (other boxes answer Ok by themselves).
    void queueAnswer(BoxAnswer answer) { answers_.append(answer); }
    // When true (the default), a confirmation box without a queued answer fails the test.
    void setStrict(bool strict) { strict_ = strict; }
    // When false, any box at all fails the test (used where no box is expected).
    void setBoxesAllowed(bool allowed) { allowed_ = allowed; }

    const QList<BoxRequest>& shown() const { return shown_; }
    int count() const { return shown_.size(); }
    const BoxRequest& last() const { return shown_.last(); }
    void clear() { shown_.clear(); }

private:
    QList<BoxRequest> shown_;
    QList<BoxAnswer> answers_;
    bool strict_ = true;
    bool allowed_ = true;
};

} // namespace vantry::testing
