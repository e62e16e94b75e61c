// Entries of a source directory that the file list shows as files but that are no
// regular files: links to a device, a FIFO or a socket. View and Copy refuse each
// at once with "Cannot open file"; nothing waits for a writer and nothing reads a
// device without end. Each case runs in a child process within a time limit, and
// afterwards the source and target directories are entry for entry as they were.
#include "BadCollections.h"
#include "FakeDialogs.h"
#include "FakeMessageBoxes.h"
#include "TestFiles.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantry;
using namespace vantry::testing;

namespace {

constexpr int TimeLimitMs = 30000;

// What the listed entry SOURCE.PAS links to, made in `dir`.
QString makeTarget(const QString& kind, const QString& dir)
{
    if (kind == "device")
        return QStringLiteral("/dev/zero");
    if (kind == "system file of size 0")
        return QStringLiteral("/proc/self/status");
    const QString path = dir + "/hostile";
    if (kind == "fifo") {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return {};
    } else if (kind == "socket") {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (size_t(name.size()) >= sizeof address.sun_path)
            return {};
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd); // the socket's file stays
        if (!bound)
            return {};
    }
    return path;
}

// Runs `f` once the viewer the browser shows modally is visible; `f` closes it.
void whenVisible(QWidget* w, std::function<void()> f)
{
    auto* timer = new QTimer(w);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, w, f] {
        if (!w->isVisible())
            return;
        timer->stop();
        f();
        w->close();
    });
    timer->start();
}

// The case itself, in the child: the reader selects SOURCE.PAS and presses the button.
void runCase(const QString& source, const QString& target, const QString& button, const QString& expected)
{
    FakeMessageBoxes boxes;
    boxes.allowAny({BoxKind::Error, BoxKind::Stop, BoxKind::Information});
    FakeDialogs dialogs;
    dialogs.queueDirectory(target);
    SourceViewer viewer;
    DiskFileBrowser browser(&viewer);
    browser.showDirectory(source);
    auto* list = browser.findChild<QListWidget*>("FileListBox1");
    const QList<QListWidgetItem*> items = list->findItems("SOURCE.PAS", Qt::MatchExactly);
    QVERIFY2(items.size() == 1, "SOURCE.PAS is not listed");
    list->setCurrentItem(items.first());
    QString viewed;
    whenVisible(&viewer, [&] { viewed = viewer.memo()->toPlainText(); });
    browser.findChild<QPushButton*>(button)->click();

    if (expected.startsWith("shows ")) {
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(describe(boxes.shown())));
        QVERIFY2(viewed.startsWith(expected.mid(6)), qPrintable(viewed.left(200)));
        return;
    }
    QVERIFY(viewed.isEmpty());
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.startsWith(expected.arg(source + "/SOURCE.PAS")), qPrintable(describe(boxes.shown())));
}

} // namespace

class TestHostileSourceFiles : public QObject {
    Q_OBJECT

private slots:
    void refusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected"); // the message, %1 the file; or "shows " and the text's start
        const QString cannotOpen = QStringLiteral("Cannot open file %1");
        for (const char* kind : {"device", "fifo", "socket"}) {
            QTest::addRow("link to a %s, View", kind) << kind << "BitBtn2" << cannotOpen;
            QTest::addRow("link to a %s, Copy", kind) << kind << "BtnCopy" << cannotOpen;
        }
        // Its size says 0: what is read counts, not the size.
        QTest::addRow("link to a system file of size 0, View") << "system file of size 0" << "BitBtn2" << "shows Name:";
    }
    void refusedAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        if (isChildTest())
            return runCase(childValue("VANTRY_SOURCE_DIR"), childValue("VANTRY_TARGET_DIR"), button, expected);

        QTemporaryDir root;
        const QString source = root.path() + "/ISSUE07/GRIDS";
        const QString target = root.path() + "/copies";
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(target));
        write(source + "/A.PAS", "unit A;");
        const QString linked = makeTarget(kind, root.path());
        QVERIFY2(!linked.isEmpty(), qPrintable("cannot make the " + kind));
        QVERIFY(QFile::link(linked, source + "/SOURCE.PAS"));
        const auto before = snapshotTree(root.path());

        QProcessEnvironment env;
        env.insert("VANTRY_SOURCE_DIR", source);
        env.insert("VANTRY_TARGET_DIR", target);
        QString output;
        const int timeLimitMs = TimeLimitMs * std::max(1, qEnvironmentVariableIntValue("VANTRY_TIME_SCALE"));
        const int code = runChildTest("refusedAtOnce:" + QString::fromLatin1(QTest::currentDataTag()), env, false,
                                      &output, timeLimitMs);
        QVERIFY2(code != -1, qPrintable(QStringLiteral("not done within %1 s:\n").arg(timeLimitMs / 1000) + output));
        QVERIFY2(code == 0, qPrintable(output));
        QCOMPARE(snapshotTree(root.path()), before);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    boundEveryTestFunction(300000);
    TestHostileSourceFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hostile_source_files.moc"
