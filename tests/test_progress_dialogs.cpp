// The progress dialogs: when one comes up, and Esc on the real one.
#include "widgets/ProgressDialogs.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

using namespace vantry;

class ProgressDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Each report 10 ms slower: the work below takes long on any machine.
        qputenv("VANTRY_TEST_PROGRESS_DELAY_MS", "10");
    }

    void worthShowing_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("shown");
        QTest::newRow("just begun") << qint64(0) << qint64(0) << qint64(100) << false;
        QTest::newRow("too early to tell") << qint64(40) << qint64(1) << qint64(100) << false;
        QTest::newRow("much left") << qint64(60) << qint64(10) << qint64(100) << true;
        QTest::newRow("nearly done") << qint64(60) << qint64(90) << qint64(100) << false;
        QTest::newRow("0.3 s left") << qint64(300) << qint64(50) << qint64(100) << false;
        QTest::newRow("0.45 s left") << qint64(300) << qint64(40) << qint64(100) << true;
        QTest::newRow("long already") << qint64(400) << qint64(99) << qint64(100) << true;
        QTest::newRow("finished") << qint64(1000) << qint64(100) << qint64(100) << false;
        QTest::newRow("nothing done yet") << qint64(100) << qint64(0) << qint64(100) << false;
        QTest::newRow("nothing done, long already") << qint64(500) << qint64(0) << qint64(100) << true;
        QTest::newRow("total unknown") << qint64(100) << qint64(5) << qint64(0) << false;
        QTest::newRow("total unknown, long already") << qint64(500) << qint64(5) << qint64(0) << true;
        QTest::newRow("billions") << qint64(60) << qint64(1) << qint64(6'000'000'000) << true;
    }
    void worthShowing()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(bool, shown);
        QCOMPARE(progressWorthShowing(elapsedMs, done, total), shown);
    }

    // Work that takes long brings the real dialog up over its window, window-modal;
    // Esc on it stops the work at the next report.
    void escOnTheRealDialogStopsTheWork()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::unique_ptr<Progress> progress = ProgressDialogs::current().begin(
            &window, {QStringLiteral("ProgressTest"), QStringLiteral("Testing progress"), QStringLiteral("Test"),
                      QStringLiteral("Working...")});
        QVERIFY(!progress->wasShown());
        int reports = 0;
        int pressedAt = -1;
        QString label, name, caption;
        bool windowModal = false;
        // The dialog handles events while it is up; it is found and answered then.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("ProgressTest"));
            if (pressedAt >= 0 || !dialog || !dialog->isVisible())
                return;
            pressedAt = reports;
            label = dialog->labelText();
            name = dialog->accessibleName();
            caption = dialog->windowTitle();
            windowModal = dialog->windowModality() == Qt::WindowModal;
            dialog->activateWindow();
            (void)QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); });
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        watch.start(0);
        const qint64 total = 1'000'000;
        bool stopped = false;
        // Up within 50 ms (5 reports), so 5 s of reports are plenty; once Esc was
        // pressed, two reports more at most.
        while (!stopped && reports < 500 && (pressedAt < 0 || reports <= pressedAt + 2))
            stopped = !progress->report(++reports, total);
        watch.stop();
        QVERIFY(pressedAt >= 0);
        QVERIFY2(stopped, qPrintable(QStringLiteral("%1 reports after Esc").arg(reports - pressedAt)));
        QVERIFY(progress->wasShown());
        QCOMPARE(label, QStringLiteral("Working..."));
        QCOMPARE(name, QStringLiteral("Testing progress"));
        QCOMPARE(caption, QStringLiteral("Test"));
        QVERIFY(windowModal);
        progress.reset();
        QVERIFY(!window.findChild<QProgressDialog*>());
    }

    // A window closed under the work (its dialog with it) stops the work.
    void theWindowGoneStopsTheWork()
    {
        auto window = std::make_unique<QWidget>();
        std::unique_ptr<Progress> progress =
            ProgressDialogs::current().begin(window.get(), {QStringLiteral("ProgressTest"), {}, {}, {}});
        QVERIFY(progress->report(1, 10));
        window.reset();
        QVERIFY(!progress->report(2, 10));
        progress.reset();
    }
};

QTEST_MAIN(ProgressDialogsTest)
#include "test_progress_dialogs.moc"
