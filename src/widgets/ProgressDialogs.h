#pragma once
#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace vantry {

// What a progress dialog is called and says; `text` is its first line.
struct ProgressRequest {
    QString objectName;
    QString accessibleName;
    QString caption;
    QString text;
};

// One piece of long work as the user is shown it; closed when destroyed.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setText(const QString& text) = 0;
    // How much is done of how much; false once the user asked to stop.
    virtual bool report(qint64 done, qint64 total) = 0;
    virtual bool wasShown() const = 0;
};

// The seam every progress dialog goes through. The real one is window-modal over
// `parent`, so that only its Cancel takes input while the work runs.
class ProgressDialogs {
public:
    virtual ~ProgressDialogs() = default;
    virtual std::unique_ptr<Progress> begin(QWidget* parent, const ProgressRequest& request) = 0;

    static ProgressDialogs& current();
    // Replaces the real dialogs (tests); nullptr puts the real ones back.
    static void install(ProgressDialogs* dialogs);
};

// Whether work that has run `elapsedMs` and done `done` of `total` is long enough
// to show its progress: when what is left looks like taking a while longer, or it
// has taken a while already. Quick work never flashes a dialog.
bool progressWorthShowing(qint64 elapsedMs, qint64 done, qint64 total);

// Test environments make every report this much slower (VANTRY_TEST_PROGRESS_DELAY_MS),
// so that work is long whatever the machine; 0 elsewhere.
int progressReportDelayMs();

} // namespace vantry
