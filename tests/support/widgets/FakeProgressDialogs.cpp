/*
 * Runs progress reporting without a window by keeping a Record for each piece of work. begin()
 * adds the record and hands out a FakeProgress that writes into it by index, so the owner has to
 * outlive what it hands out. Pretended time grows with the number of reports.
 */
#include "FakeProgressDialogs.h"

namespace vantry::testing {

class FakeProgressDialogs::FakeProgress final : public Progress {
public:
    FakeProgress(FakeProgressDialogs& owner, int index, int cancelAt) : owner_(owner), index_(index), cancelAt_(cancelAt) {}
    ~FakeProgress() override { record().ended = true; }

    void setText(const QString& text) override
    {
        if (record().texts.isEmpty() || record().texts.last() != text)
            record().texts.append(text);
    }

    bool report(qint64 done, qint64 total) override
    {
        Record& r = record();
        // Counted before this report is added: at 100 ms each, the first report comes at 0 ms and
        // the third at 200 ms.
        const qint64 elapsed = qint64(r.reports.size()) * owner_.msPerReport_;
        r.reports.append({done, total});
        if (!r.shown && progressWorthShowing(elapsed, done, total))
            r.shown = true;
        if (cancelAt_ > 0 && r.reports.size() >= cancelAt_)
            r.cancelled = true;
        return !r.cancelled;
    }

    bool wasShown() const override { return owner_.records_.at(index_).shown; }

private:
    // Looked up anew at each call, because a later begin() may move the list's records and leave a
    // kept reference dangling.
    Record& record() { return owner_.records_[index_]; }

    FakeProgressDialogs& owner_;
    const int index_;
    const int cancelAt_;
};

FakeProgressDialogs::FakeProgressDialogs() { ProgressDialogs::install(this); }
FakeProgressDialogs::~FakeProgressDialogs() { ProgressDialogs::install(nullptr); }

std::unique_ptr<Progress> FakeProgressDialogs::begin(QWidget*, const ProgressRequest& request)
{
    Record record;
    record.request = request;
    record.texts.append(request.text);
    records_.append(record);
    // Zero means this work is not cancelled, as report() tests for cancelAt_ > 0.
    const int cancelAt = cancelAt_.isEmpty() ? 0 : cancelAt_.takeFirst();
    return std::make_unique<FakeProgress>(*this, int(records_.size()) - 1, cancelAt);
}

} // namespace vantry::testing
