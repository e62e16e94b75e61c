// The leftover removal stays on the file system of the program's directory: a
// file system mounted inside the leftover keeps its files and its mount point,
// the removal stops there and start-up shows its one warning. Real mounts run in
// a child with namespaces of its own (unshare), where the system permits it; the
// same walk is also tried through its file-system lookup, with no mount at all.
#include "widgets/LeftoverRemoval.h"
#include "platform/Error.h"
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Base limit for the child run, multiplied in realMount by VANTRY_TIME_SCALE: a scale of 3 gives
// 90000 ms, which the failure text reports as 90 s.
constexpr int TimeLimitMs = 30000;

// The leftover of the cases: $$TEMP/{a, sub/{b, MOUNT/}}, and OUTSIDE/{keep,
// deeper/keep2} beside the program's directory.
struct Layout {
    // The order of declaration matters: members are initialised in this order, and leftover is
    // built from programDir, mountPoint from leftover. With an empty mountAt the mount point is
    // $$TEMP itself.
    QString programDir, leftover, mountPoint, outside;
    explicit Layout(const QString& root, const QString& mountAt)
        : programDir(root + "/prog/"), leftover(programDir + "$$TEMP"), mountPoint(leftover + mountAt),
          outside(root + "/OUTSIDE")
    {
    }
    // A QVERIFY that fails in here returns from make() alone, so realMount asks
    // currentTestFailed() afterwards. sub/MOUNT is made in every case, also when the mount goes on
    // $$TEMP itself.
    void make() const
    {
        QVERIFY(QDir().mkpath(leftover + "/sub/MOUNT") && QDir().mkpath(outside + "/deeper"));
        write(leftover + "/a", "a");
        write(leftover + "/sub/b", "b");
        write(outside + "/keep", "keep");
        write(outside + "/deeper/keep2", "keep2");
    }
};

// Gives 0 when the path cannot be read.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Runs the removal at start-up and checks the one warning.
void removeAndExpectTheWarning(const Layout& layout, const FileSystemLookup& lookup = fileSystemOf)
{
    FakeMessageBoxes boxes;
    boxes.expect(BoxKind::Warning);
    removeLeftoverAtStartup(layout.programDir, lookup);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, leftoverWarningText(layout.programDir));
}

// Tries the same unshare options as the real child run, with `true` as the command. On refusal
// `why` holds the start error or whatever unshare printed.
bool namespacesPermitted(QString* why)
{
    QProcess probe;
    // unshare explains a refusal on standard error; merged, it is part of what readAll() returns.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start("unshare", {"--user", "--map-root-user", "--mount", "true"});
    // The exit code means something only after a normal exit, so both are asked. A probe that
    // takes longer than 10 s counts as not permitted.
    const bool ok = probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    *why = probe.error() == QProcess::FailedToStart ? probe.errorString() : QString::fromLocal8Bit(probe.readAll()).trimmed();
    return ok;
}

} // namespace

class TestLeftoverMounts : public QObject {
    Q_OBJECT

private slots:
    void realMount_data()
    {
        QTest::addColumn<QString>("mount"); // what is mounted
        QTest::addColumn<QString>("at");    // where, below $$TEMP
        QTest::newRow("a tmpfs inside") << "tmpfs" << "/sub/MOUNT";
        // A bind mount keeps the device number of the directory it shows, so here the mount id has
        // to tell the two apart.
        QTest::newRow("a directory of the same device bound inside") << "bind" << "/sub/MOUNT";
        QTest::newRow("a tmpfs on the leftover itself") << "tmpfs" << "";
    }
    // Runs in two roles. The parent makes the tree, starts this same row again under unshare and
    // judges the exit code and the files; the child, recognised by isChildTest(), mounts, removes
    // and compares.
    void realMount()
    {
        QFETCH(QString, mount);
        QFETCH(QString, at);
        if (isChildTest()) {
            // In the child's own namespaces: the mount is gone with it.
            const Layout layout(childValue("VANTRY_MOUNT_ROOT"), at);
            const QByteArray point = QFile::encodeName(layout.mountPoint);
            const int mounted = mount == "tmpfs"
                ? ::mount("none", point.constData(), "tmpfs", 0, "size=1m")
                : ::mount(QFile::encodeName(layout.outside).constData(), point.constData(), nullptr, MS_BIND, nullptr);
            if (mounted != 0)
                QSKIP(qPrintable("mounting is not permitted here: mount " + mount + ": " + qt_error_string(errno)));
            // A new tmpfs is empty, so it needs a file that the removal could wrongly take. The
            // bind mount already shows the files of OUTSIDE.
            if (mount == "tmpfs")
                write(layout.mountPoint + "/mounted", "mounted");
            // Taken after mounting: from here on the path shows the mounted files, not the
            // directory underneath.
            const auto inMount = snapshotTree(layout.mountPoint);
            removeAndExpectTheWarning(layout);
            QVERIFY(QFileInfo(layout.mountPoint).isDir());
            QCOMPARE(snapshotTree(layout.mountPoint), inMount);
            // Two empty snapshots would be equal too, so the comparison counts only if there was
            // something to lose.
            QVERIFY(!inMount.isEmpty());
            return;
        }

        QString why;
        if (!namespacesPermitted(&why))
            QSKIP(qPrintable("mounting is not permitted here (unshare --user --mount: " + why + ")"));
        QTemporaryDir root;
        const Layout layout(root.path(), at);
        layout.make();
        // Without a complete tree the child's result would mean nothing.
        if (QTest::currentTestFailed())
            return;
        // In the bind row the child sees these very files through the mount. Had the removal gone
        // into it, they would be gone from the disk here as well.
        const auto outside = snapshotTree(layout.outside);
        QProcessEnvironment env;
        // The child mounts inside the tree the parent made, and learns its place only from this
        // variable.
        env.insert("VANTRY_MOUNT_ROOT", root.path());
        QString output;
        // An unset variable reads as 0, and max keeps the limit from becoming 0.
        const int timeLimitMs = TimeLimitMs * std::max(1, qEnvironmentVariableIntValue("VANTRY_TIME_SCALE"));
        // The data tag limits the child to the current row, as in "realMount:a tmpfs inside".
        const int code = runChildTestUnder({"unshare", "--user", "--map-root-user", "--mount"},
                                           "realMount:" + QString::fromLatin1(QTest::currentDataTag()), env, false,
                                           &output, timeLimitMs);
        QVERIFY2(code != -1, qPrintable(QStringLiteral("not done within %1 s:\n").arg(timeLimitMs / 1000) + output));
        QVERIFY2(code == 0, qPrintable(output));
        // A test that skips still exits with 0, so the child's skip is found in its output. The
        // rest of that line, after the marker, becomes the parent's own reason.
        if (output.contains("SKIP   : "))
            QSKIP(qPrintable(output.section("SKIP   : ", 1).section('\n', 0, 0)));
        QCOMPARE(snapshotTree(layout.outside), outside);
        // Seen from the parent's namespace there is no mount any more: this is the plain directory
        // underneath, which must not have been removed either.
        QVERIFY(QFileInfo(layout.mountPoint).isDir());
    }

    // The same walk with the lookup telling that one directory is elsewhere.
    void throughTheLookup_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("answer"); // for that directory
        QTest::newRow("another device inside") << "/sub/MOUNT" << "device";
        QTest::newRow("another mount of the same device inside") << "/sub/MOUNT" << "mount";
        QTest::newRow("no answer for a directory inside") << "/sub/MOUNT" << "none";
        QTest::newRow("the leftover itself on another device") << "" << "device";
    }
    void throughTheLookup()
    {
        QFETCH(QString, at);
        QFETCH(QString, answer);
        QTemporaryDir root;
        const Layout layout(root.path(), at);
        layout.make();
        write(layout.leftover + "/sub/MOUNT/inside", "inside");
        // The lookup gets an open descriptor and no path, so the chosen directory is recognised by
        // its inode number.
        const ino_t elsewhere = inodeOf(layout.mountPoint);
        // Gives the true answer for all but the chosen directory. There it changes one field only,
        // device or mount, or gives no answer, so each row shows that its one difference is enough
        // to stop the walk.
        const FileSystemLookup lookup = [&](int fd) -> std::optional<FileSystemId> {
            std::optional<FileSystemId> id = fileSystemOf(fd);
            struct stat st {};
            if (!id || ::fstat(fd, &st) != 0 || st.st_ino != elsewhere)
                return id;
            if (answer == "none")
                return std::nullopt;
            if (answer == "device")
                id->device += 1;
            else
                id->mount += 1;
            return id;
        };
        const auto before = snapshotTree(layout.mountPoint);

        removeAndExpectTheWarning(layout, lookup);
        QCOMPARE(snapshotTree(layout.mountPoint), before);
        QVERIFY(QFileInfo::exists(layout.leftover + "/sub/MOUNT/inside"));
        // Start-up turns the failure into a warning box; the direct call lets the Error through,
        // with the directory at which the walk stopped. For the row with an empty `at` that is
        // "$$TEMP/".
        try {
            removeLeftoverDirectory(layout.leftover, lookup);
            QFAIL("the removal went on");
        } catch (const Error& e) {
            QCOMPARE(e.message(), "Cannot remove directory " + layout.mountPoint
                                      + "/: another file system is mounted there");
        }
        // Without the mount the same tree goes.
        removeLeftoverDirectory(layout.leftover);
        // The default lookup finds one file system throughout, so it was the altered answer alone
        // that held the removal back.
        QVERIFY(!QFileInfo::exists(layout.leftover));
    }
};

// Written out instead of QTEST_MAIN so that the time bound is set before qExec starts the first
// test. The child run of realMount needs the same QApplication.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    boundEveryTestFunction(300000);
    TestLeftoverMounts test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_leftover_mounts.moc"
