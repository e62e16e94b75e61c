// Progress of long work: one line rewritten on a terminal, nothing anywhere else.
#include "collection/TerminalProgress.h"

#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace vantry;

namespace {

// What has arrived on a descriptor so far, without waiting.
QByteArray drain(int fd)
{
    // Needs a descriptor already passed to nonBlocking. Otherwise the read after the last byte
    // would wait for more and the test would hang.
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Ends on 0, the end of the stream, as well as on -1, which is what a non-blocking read
        // gives when nothing is waiting.
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Both ends of a pseudo-terminal, closed when the test is done.
struct Terminal {
    // -1 marks an end that was never opened. The destructor skips it, and the tests check reader
    // before they go on.
    int reader = -1, writer = -1;
    Terminal()
    {
        if (::openpty(&reader, &writer, nullptr, nullptr, nullptr) == 0)
            nonBlocking(reader);
    }
    ~Terminal()
    {
        for (int fd : {reader, writer})
            if (fd >= 0)
                ::close(fd);
    }
};

} // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("line");
        QTest::newRow("under way") << qint64(1200) << qint64(4800) << "Checking: 1200 of 4800 (25%)";
        QTest::newRow("done") << qint64(7) << qint64(7) << "Checking: 7 of 7 (100%)";
        // With a total of 0 there is nothing to divide by, so both the total and the percentage
        // are left out.
        QTest::newRow("total unknown") << qint64(12) << qint64(0) << "Checking: 12";
        // 9 of 4 would be 225%; the percentage stops at 100 while the counts are shown as given.
        QTest::newRow("past the total") << qint64(9) << qint64(4) << "Checking: 9 of 4 (100%)";
        // Both counts are beyond 32 bits, so a narrower type anywhere on the way would spoil the
        // line.
        QTest::newRow("large") << qint64(3'000'000'000) << qint64(6'000'000'000) << "Checking: 3000000000 of 6000000000 (50%)";
    }
    void lines()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, line);
        QCOMPARE(progressLine(QStringLiteral("Checking"), done, total), line);
    }

    void aTerminalSeesOneLineRewrittenThenCleared()
    {
        Terminal terminal;
        QVERIFY(terminal.reader >= 0);
        {
            // The inner block ends the progress object's life while the terminal is still open, so
            // what its destructor writes can be read afterwards.
            TerminalProgress progress(terminal.writer, 0);
            QVERIFY(progress.isTerminal());
            const ProgressReport report = progress.report();
            QVERIFY(bool(report));
            report(QStringLiteral("Reading a.csv"), 1, 2);
            report(QStringLiteral("Reading a.csv"), 2, 2);
            report(QStringLiteral("Writing ARTICLE.DB"), 1, 10);
            const QByteArray shown = drain(terminal.reader);
            QVERIFY2(shown.contains("\r\x1b[KReading a.csv: 1 of 2 (50%)"), shown.constData());
            // A stage's last step and a new stage are drawn at once, however soon they come.
            QVERIFY2(shown.contains("\r\x1b[KReading a.csv: 2 of 2 (100%)"), shown.constData());
            // The carriage return goes back to the start of the line and the escape sequence
            // erases to its end, so a shorter text leaves nothing of a longer one behind.
            QVERIFY2(shown.endsWith("\r\x1b[KWriting ARTICLE.DB: 1 of 10 (10%)"), shown.constData());
            QVERIFY(!shown.contains('\n'));
        }
        // The first drain took everything drawn so far, so these bytes come from the destructor
        // alone: the line is erased and the cursor left at its start.
        QCOMPARE(drain(terminal.reader), QByteArray("\r\x1b[K"));
    }

    void stepsInQuickSuccessionAreDrawnOnce()
    {
        Terminal terminal;
        QVERIFY(terminal.reader >= 0);
        TerminalProgress progress(terminal.writer, 0);
        // The steps stop at 999 of 1000 and keep one stage name, so neither the last-step rule nor
        // the new-stage rule forces a drawing. Only the first step is drawn.
        for (int i = 1; i < 1000; ++i)
            progress.update(QStringLiteral("Checking"), i, 1000);
        QCOMPARE(drain(terminal.reader).count("\r\x1b[K"), 1);
    }

    void shortWorkShowsNothing()
    {
        Terminal terminal;
        QVERIFY(terminal.reader >= 0);
        {
            // The second argument holds back drawing for longer than the test runs. Even the last
            // step, 2 of 2, stays hidden, and with nothing drawn the destructor has no line to
            // clear.
            TerminalProgress progress(terminal.writer, 60'000);
            progress.update(QStringLiteral("Checking"), 1, 2);
            progress.update(QStringLiteral("Checking"), 2, 2);
        }
        QCOMPARE(drain(terminal.reader), QByteArray());
    }

    void aPipeSeesNothing()
    {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        // The write end stays open until after the drain, so a blocking read on the empty pipe
        // would never return.
        nonBlocking(ends[0]);
        {
            TerminalProgress progress(ends[1], 0);
            QVERIFY(!progress.isTerminal());
            QVERIFY(!progress.report()); // work skips reporting altogether
            progress.update(QStringLiteral("Checking"), 1, 2);
        }
        QCOMPARE(drain(ends[0]), QByteArray());
        ::close(ends[0]);
        ::close(ends[1]);
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "test_progress.moc"
