#pragma once
#include "widgets/MessageBoxes.h"

#include <QList>

#include <initializer_list>

namespace vantry::testing {

// Records every message box instead of showing it. A test announces each box it
// expects (a box takes the first announcement of its kind that fits it); a box
// that was not announced fails the running test at once. Installs itself on construction, removes itself on destruction.
class FakeMessageBoxes final : public MessageBoxes {
public:
    FakeMessageBoxes();
    ~FakeMessageBoxes() override;

    BoxAnswer show(const BoxRequest& request) override;

    // One box of this kind, whose text starts with `textStart` when one is given.
    void expect(BoxKind kind, const QString& textStart = {});
    // One confirmation box, answered so.
    void queueAnswer(BoxAnswer answer);
    // Any number of boxes of these kinds, for tests that look at what was shown
    // afterwards (the cases of a table that each show different boxes).
    void allowAny(std::initializer_list<BoxKind> kinds) { allowed_ = kinds; }
    // Announced boxes not shown yet.
    int pending() const { return int(expected_.size()); }

    const QList<BoxRequest>& shown() const { return shown_; }
    int count() const { return shown_.size(); }
    const BoxRequest& last() const { return shown_.last(); }
    void clear() { shown_.clear(); }

private:
    struct Expected {
        BoxKind kind;
        QString textStart;
        BoxAnswer answer;
    };
    QList<BoxRequest> shown_;
    QList<Expected> expected_;
    QList<BoxKind> allowed_;
};

// The boxes one a line, caption and text, for a failing test's message.
QString describe(const QList<BoxRequest>& boxes);

} // namespace vantry::testing
