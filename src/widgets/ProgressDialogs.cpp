#include "widgets/ProgressDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace vantry {
namespace {

// Qt's own progress dialog's figures: a first look after 50 ms, a dialog for
// what takes longer than 0.4 s.
constexpr qint64 FirstLookMs = 50;
constexpr qint64 LongWorkMs = 400;

class DialogProgress final : public Progress {
public:
    DialogProgress(QWidget* parent, const ProgressRequest& request) : delayMs_(progressReportDelayMs())
    {
        dialog_ = new QProgressDialog(request.text, QStringLiteral("Cancel"), 0, 1, parent);
        dialog_->setObjectName(request.objectName);
        dialog_->setAccessibleName(request.accessibleName);
        dialog_->setWindowTitle(request.caption);
        dialog_->setWindowModality(Qt::WindowModal);
        // When it comes up is ours to say (progressWorthShowing), not the dialog's timer.
        dialog_->setMinimumDuration(std::numeric_limits<int>::max());
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        clock_.start();
    }
    ~DialogProgress() override { delete dialog_.data(); }

    void setText(const QString& text) override
    {
        if (dialog_)
            dialog_->setLabelText(text);
    }

    bool report(qint64 done, qint64 total) override
    {
        if (!dialog_)
            return false;
        const int maximum = int(std::clamp<qint64>(total, 1, std::numeric_limits<int>::max()));
        if (maximum != dialog_->maximum())
            dialog_->setMaximum(maximum);
        dialog_->setValue(int(std::clamp<qint64>(done, 0, maximum)));
        if (!shown_ && progressWorthShowing(clock_.elapsed(), done, total)) {
            shown_ = true;
            dialog_->resize(dialog_->sizeHint().expandedTo(dialog_->size()));
            dialog_->show();
        }
        // The dialog's only chance to paint and to hear Cancel or Esc. Once they
        // closed it nothing is handled until the work has returned.
        if (isUp())
            QCoreApplication::processEvents();
        if (delayMs_ > 0)
            delay();
        return dialog_ && !dialog_->wasCanceled();
    }

    bool wasShown() const override { return shown_; }

private:
    bool isUp() const { return shown_ && dialog_ && dialog_->isVisible(); }

    void delay()
    {
        if (!isUp()) {
            QThread::msleep(ulong(delayMs_));
            return;
        }
        // Up, the dialog keeps answering meanwhile (it blocks every other input),
        // and Cancel ends the wait.
        QEventLoop wait;
        QTimer::singleShot(delayMs_, &wait, &QEventLoop::quit);
        QObject::connect(dialog_, &QProgressDialog::canceled, &wait, &QEventLoop::quit);
        QObject::connect(dialog_, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
    }

    QPointer<QProgressDialog> dialog_;
    QElapsedTimer clock_;
    const int delayMs_;
    bool shown_ = false;
};

class RealProgressDialogs final : public ProgressDialogs {
public:
    std::unique_ptr<Progress> begin(QWidget* parent, const ProgressRequest& request) override
    {
        return std::make_unique<DialogProgress>(parent, request);
    }
};

ProgressDialogs* installed = nullptr;

} // namespace

ProgressDialogs& ProgressDialogs::current()
{
    static RealProgressDialogs real;
    return installed ? *installed : real;
}

void ProgressDialogs::install(ProgressDialogs* dialogs) { installed = dialogs; }

bool progressWorthShowing(qint64 elapsedMs, qint64 done, qint64 total)
{
    if (total > 0 && done >= total)
        return false; // finished: too late to be of use
    if (elapsedMs >= LongWorkMs)
        return true;
    if (elapsedMs < FirstLookMs || done <= 0 || total <= 0)
        return false;
    const double leftMs = double(elapsedMs) * double(total - done) / double(done);
    return leftMs >= double(LongWorkMs);
}

int progressReportDelayMs()
{
    static const int delay = std::max(0, qEnvironmentVariableIntValue("VANTRY_TEST_PROGRESS_DELAY_MS"));
    return delay;
}

} // namespace vantry
