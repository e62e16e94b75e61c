#pragma once
#include "widgets/ProgressDialogs.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace vantry::testing {

// Stands in for the progress dialogs: no window, no clock. Each report takes a
// given number of pretended milliseconds; the real dialog's rule then says
// whether it would have come up. A queued answer presses Cancel at once at a
// given report. Installs itself on construction, removes itself on destruction.
class FakeProgressDialogs final : public ProgressDialogs {
public:
    // What one piece of work was shown; kept after the work ends.
    struct Record {
        ProgressRequest request;
        QList<QPair<qint64, qint64>> reports; // done, total
        QStringList texts;                    // the lines shown, one per change
        bool shown = false;
        bool cancelled = false;
        bool ended = false; // the work let go of its dialog
    };

    FakeProgressDialogs();
    ~FakeProgressDialogs() override;

    std::unique_ptr<Progress> begin(QWidget* parent, const ProgressRequest& request) override;

    void setMillisecondsPerReport(qint64 ms) { msPerReport_ = ms; }
    // The next work begun is cancelled at its report number `report` (from 1).
    void queueCancelAt(int report) { cancelAt_.append(report); }

    const QList<Record>& records() const { return records_; }
    int count() const { return records_.size(); }
    const Record& last() const { return records_.last(); }

private:
    class FakeProgress;
    QList<Record> records_;
    QList<int> cancelAt_;
    qint64 msPerReport_ = 0;
};

} // namespace vantry::testing
