/*
 * Answers dialog calls from per-dialog queues filled by the test. Each chooser first logs what it
 * was asked, then takes the oldest queued answer. With an empty queue qFail marks the test as
 * failed but returns, so the code under test still gets a cancelled result and can finish.
 */
#include "FakeDialogs.h"

#include <QTest>
#include <QWidget>

namespace vantry::testing {

FakeDialogs::FakeDialogs() { Dialogs::install(this); }
FakeDialogs::~FakeDialogs() { Dialogs::install(nullptr); }

QString FakeDialogs::chooseDirectory(QWidget*, const QString& caption, const QString& startDirectory, int helpContext)
{
    directoryRequests_.append({caption, helpContext, startDirectory});
    if (directories_.isEmpty()) {
        QTest::qFail("unexpected directory choice", __FILE__, __LINE__);
        return {};
    }
    return directories_.takeFirst();
}

QString FakeDialogs::openDirectory(QWidget* parent, const QString& caption, const QString& startDirectory)
{
    return chooseDirectory(parent, caption, startDirectory, 0);
}

std::optional<QFont> FakeDialogs::chooseFont(QWidget*, const QFont& initial)
{
    fontRequests_.append(initial);
    if (fonts_.isEmpty()) {
        QTest::qFail("unexpected font dialog", __FILE__, __LINE__);
        return std::nullopt;
    }
    return fonts_.takeFirst();
}

bool FakeDialogs::choosePrinter(QWidget*, QPrinter& printer)
{
    ++printerRequests_;
    if (printers_.isEmpty()) {
        QTest::qFail("unexpected print dialog", __FILE__, __LINE__);
        return false;
    }
    // The queued function runs on the caller's own printer, so the settings it makes reach the
    // code under test.
    return printers_.takeFirst()(printer);
}

QString FakeDialogs::chooseSaveFile(QWidget*, const QString&, const QString&, QString& filter)
{
    // The filter is logged as it came in, before the queued one replaces it, which happens for a
    // queued Cancel too.
    saveFileRequests_.append(filter);
    if (saveFiles_.isEmpty()) {
        QTest::qFail("unexpected save dialog", __FILE__, __LINE__);
        return {};
    }
    const auto [path, chosen] = saveFiles_.takeFirst();
    filter = chosen;
    return path;
}

} // namespace vantry::testing
