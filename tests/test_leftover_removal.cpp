/*
 * Runs the removal of a leftover $$TEMP directory on real temporary trees and checks what is left
 * on disk, the message boxes, the cursor and the current directory. init() builds a program
 * directory and an "outside" tree before each test, and cleanup() takes them away. Tests go in by
 * two ways: removeLeftoverAtStartup, which answers a failure with one warning box, and
 * removeLeftoverDirectory, which throws an Error. The outside tree must come through unchanged,
 * whatever links lead to it. Two tests use a tree 20,000 levels deep, which can be reached only
 * through descriptors.
 */
#include "widgets/LeftoverRemoval.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "widgets/ProgramCursor.h"
#include "BadCollections.h"
#include "FakeMessageBoxes.h"
#include "UndeletableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantry;
using vantry::testing::FakeMessageBoxes;
using vantry::testing::snapshotTree;
using vantry::testing::UndeletableFile;

namespace {

// A failed QVERIFY2 in these helpers marks the test as failed but returns only from the helper;
// the calling test goes on.
void makeFile(const QString& path, const QByteArray& content = "data")
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// mkpath makes the parents as well and succeeds if the directory is already there.
void makeDirs(const QString& path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

// The target is stored as given and need not exist, so relative and dangling links can be made
// too.
void makeLink(const QString& target, const QString& link)
{
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

// exists() follows links and says false for a dangling one; isSymLink() makes such a link count as
// present.
bool present(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

// Entries of a directory in the order the system's directory search returns them.
QStringList searchOrder(const QString& dir)
{
    QStringList names;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return names;
    // Raw readdir order, not the sorted list QDir would give: it decides which entries the removal
    // reaches before it stops.
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    ::closedir(d);
    return names;
}

// A chain of `depth` directories "d" below `top`, made through descriptors (its
// path is far longer than the system takes); the deepest one stays open.
FileDescriptor makeChain(const QString& top, int depth)
{
    FileDescriptor at(::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < depth && at.valid(); ++i) {
        if (::mkdirat(at.get(), "d", 0700) != 0)
            return FileDescriptor();
        // The argument is evaluated before reset() runs, so `at` still holds the parent while the
        // child is opened. If opening fails, the loop ends and the caller gets an invalid
        // descriptor.
        at.reset(::openat(at.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return at;
}

// The links in /proc/self/fd for pipes and sockets point to no real path, and QDir lists such
// entries only with System. The descriptor used for the listing may be counted too, but callers
// compare two counts, so it cancels out.
int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()); }

// With "/d" for each level the path below $$TEMP is 40,000 characters long, far over the 4096 that
// Linux takes in one call.
constexpr int kDeepTree = 20000;

} // namespace

class TestLeftoverRemoval : public QObject {
    Q_OBJECT

private:
    // Owned here: made for setUpRoot(), deleted in cleanup().
    QTemporaryDir* root_ = nullptr;
    QString programDir_; // with a trailing separator, as start-up passes it
    // Only the path is set up. Each test decides whether nothing, a file, a directory or a link
    // stands there.
    QString leftover_;
    QString outside_;
    QString savedCwd_;

    // Spelled out instead of asking leftoverWarningText(), so that a change of the wording,
    // including the \r in it, fails the test.
    QString expectedWarning() const
    {
        return QStringLiteral("Could not delete temporary directory ") + programDir_
            + QStringLiteral("$$TEMP\r left over from Vantry installation. We advise you do this manually"
                             " to remove unnecessary files");
    }

    // The deep trees are made in memory where the system offers it: 20,000
    // directories made and removed on a busy disk took 36 s, in memory 1 s.
    void moveToMemory()
    {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            return;
        // init() has already made a root, which has to go before setUpRoot() overwrites the
        // pointer. All paths change here, so a test calls this before it makes anything of its
        // own.
        cleanup();
        setUpRoot(new QTemporaryDir(QStringLiteral("/dev/shm/vantry-leftover-XXXXXX")));
    }

    void setUpRoot(QTemporaryDir* root)
    {
        // Saved before the test can move; cleanup() goes back to it.
        savedCwd_ = QDir::currentPath();
        root_ = root;
        QVERIFY(root_->isValid());
        programDir_ = root_->filePath("prog") + QLatin1Char('/');
        leftover_ = programDir_ + QStringLiteral("$$TEMP");
        outside_ = root_->filePath("outside");
        makeDirs(programDir_);
        makeFile(programDir_ + "vantrycd.ini", "[Vantry]\n");
        makeDirs(outside_ + "/dir/deeper");
        makeFile(outside_ + "/dir/keep.txt", "keep");
        makeFile(outside_ + "/dir/deeper/keep2.txt", "keep2");
        makeFile(outside_ + "/file.txt", "outside file");
        // Arrow differs from the Default that cleanup() sets, so a removal that put back a fixed
        // cursor instead of the earlier one would be noticed.
        setProgramCursor(CursorSetting::Arrow);
    }

private slots:
    void init() { setUpRoot(new QTemporaryDir); }
    void cleanup()
    {
        // Some tests move into the temporary tree, so the process steps out before the tree is
        // deleted.
        QDir::setCurrent(savedCwd_);
        delete root_;
        root_ = nullptr;
        setProgramCursor(CursorSetting::Default);
    }

    void noLeftoverDoesNothing()
    {
        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(QFileInfo::exists(programDir_ + "vantrycd.ini"));
        QCOMPARE(programCursor(), CursorSetting::Arrow);
    }

    // Start-up passes over a plain file of this name. removeLeftoverDirectory, given the same
    // file, throws; see removalErrorsCarryKindAndPath.
    void leftoverThatIsAFileIsLeftAlone()
    {
        makeFile(leftover_);
        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(QFileInfo(leftover_).isFile());
    }

    void emptyLeftoverIsRemoved()
    {
        makeDirs(leftover_);
        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(!present(leftover_));
        QVERIFY(QFileInfo::exists(programDir_ + "vantrycd.ini"));
    }

    void programDirWithoutTrailingSeparator()
    {
        makeDirs(leftover_ + "/sub");
        FakeMessageBoxes boxes;
        // "/prog/" becomes "/prog", so the removal has to put the separator in itself. Without it,
        // it would look for "/prog$$TEMP" and leave the directory standing.
        QString dir = programDir_;
        dir.chop(1);
        removeLeftoverAtStartup(dir);
        QVERIFY(!present(leftover_));
    }

    void threeLevelsWithFilesEverywhere()
    {
        makeDirs(leftover_ + "/SETUP/DISK1/DATA");
        makeDirs(leftover_ + "/EMPTY");
        makeFile(leftover_ + "/INSTALL.LOG");
        // A directory can be removed only when empty, so one overlooked hidden file would keep the
        // whole leftover.
        makeFile(leftover_ + "/.hidden");
        makeFile(leftover_ + "/SETUP/SETUP.INF");
        makeFile(leftover_ + "/SETUP/readonly.dat");
        // Deleting a file needs write permission on its directory, not on the file, so a read-only
        // file must not stop the removal.
        QFile::setPermissions(leftover_ + "/SETUP/readonly.dat", QFileDevice::ReadOwner);
        makeFile(leftover_ + "/SETUP/DISK1/A.CAB");
        makeFile(leftover_ + "/SETUP/DISK1/DATA/B.CAB");
        makeFile(programDir_ + "ARTICLE.DB");

        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(!present(leftover_));
        QVERIFY(QFileInfo::exists(programDir_ + "ARTICLE.DB"));
        QVERIFY(QFileInfo::exists(programDir_ + "vantrycd.ini"));
        QCOMPARE(programCursor(), CursorSetting::Arrow);
    }

    void hourGlassWhileRemovingAndPendingEventsHandled()
    {
        makeDirs(leftover_ + "/sub");
        CursorSetting seen = CursorSetting::Default;
        bool ran = false;
        // A zero timer fires only when events are handled, and nothing in this test does that
        // except the removal. That it ran, and saw the hourglass, shows that the cursor is set
        // before the waiting events are handled.
        QTimer::singleShot(0, this, [&] {
            ran = true;
            seen = programCursor();
        });
        removeLeftoverDirectory(leftover_);
        QVERIFY2(ran, "events waiting before the removal are handled first");
        QCOMPARE(seen, CursorSetting::HourGlass);
        QCOMPARE(programCursor(), CursorSetting::Arrow);
        QVERIFY(!present(leftover_));
    }

    void undeletableFileStopsWhereItIs()
    {
        // $$TEMP: a, b, c, d1/{x, d2/{z}}, holder/{p, q, r, LOCKED, s}, e, f
        makeDirs(leftover_);
        for (const char* name : {"a", "b", "c", "e", "f"})
            makeFile(leftover_ + "/" + name);
        makeDirs(leftover_ + "/d1/d2");
        makeFile(leftover_ + "/d1/x");
        makeFile(leftover_ + "/d1/d2/z");
        makeDirs(leftover_ + "/holder");
        for (const char* name : {"p", "q", "r", "s"})
            makeFile(leftover_ + "/holder/" + name);
        // Read once all top-level entries exist, since a later one could change the order.
        const QStringList topOrder = searchOrder(leftover_);
        UndeletableFile locked(leftover_ + "/holder/LOCKED");
        if (!locked.works())
            QSKIP("no way to make a file undeletable here");
        // Read after LOCKED was made, because its place in this order says which of p, q, r and s
        // must be gone.
        const QStringList holderOrder = searchOrder(leftover_ + "/holder");

        FakeMessageBoxes boxes;
        boxes.expect(BoxKind::Warning);
        removeLeftoverAtStartup(programDir_);

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxKind::Warning);
        QCOMPARE(boxes.last().text, expectedWarning());
        QCOMPARE(programCursor(), CursorSetting::Arrow);

        // What the search reached before the locked file is gone; the rest stays.
        QVERIFY(present(leftover_));
        // `reached` is true up to the entry that stopped the removal. For the order b, holder, a
        // this asks that b is gone and a is still there; the comparison with != covers both sides.
        bool reached = true;
        for (const QString& name : topOrder) {
            if (name == QLatin1String("holder")) {
                reached = false;
                QVERIFY(present(leftover_ + "/holder"));
                continue;
            }
            QVERIFY2(present(leftover_ + "/" + name) != reached, qPrintable(name));
        }
        reached = true;
        for (const QString& name : holderOrder) {
            if (name == QLatin1String("LOCKED")) {
                reached = false;
                QVERIFY(present(leftover_ + "/holder/LOCKED"));
                continue;
            }
            QVERIFY2(present(leftover_ + "/holder/" + name) != reached, qPrintable(name));
        }
        // If the search gave d1 after holder, the removal never went into it. If d1 came first,
        // the loop above has already checked that it is gone.
        if (!topOrder.mid(0, topOrder.indexOf("holder")).contains("d1"))
            QVERIFY(QFileInfo::exists(leftover_ + "/d1/d2/z")); // not reached: whole
    }

    // The removal once called itself for each level: 20,000 levels ended it on signal 11.
    void treeTwentyThousandDeepGoesWithFewDescriptors()
    {
        // Comes first because it changes leftover_.
        moveToMemory();
        makeDirs(leftover_);
        makeFile(leftover_ + "/top.txt");
        {
            // The block closes the deepest descriptor before the open ones are counted below.
            const FileDescriptor deepest = makeChain(leftover_, kDeepTree);
            QVERIFY(deepest.valid());
            // If openat fails, close gets -1 and fails as well, so one check covers both calls.
            QVERIFY(::close(::openat(deepest.get(), "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) == 0);
        }
        const int before = openDescriptors();
        int most = before;
        int entered = 0;
        // The removal asks the lookup once for each directory it enters, which makes it a place to
        // look in from. Counting descriptors means listing a directory, so only every 97th call
        // does it: about 206 samples in 20,002 calls.
        const FileSystemLookup counting = [&](int fd) {
            if (++entered % 97 == 0)
                most = std::max(most, openDescriptors());
            return fileSystemOf(fd);
        };
        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_, counting);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!present(leftover_));
        QCOMPARE(entered, 1 + kDeepTree + 1); // the program directory, then each level
        // The limit is on the growth since the start and is far below the depth: one descriptor
        // held per level would give 20,000.
        QVERIFY2(most - before <= 40, qPrintable(QStringLiteral("%1 descriptors open at once").arg(most - before)));
        QVERIFY(QFileInfo::exists(programDir_ + "vantrycd.ini"));
    }

    void deepTreeThatCannotGoGivesOneWarning()
    {
        moveToMemory();
        makeDirs(leftover_);
        // Stays open for the whole test, as the only way back to the locked file.
        FileDescriptor deepest = makeChain(leftover_, kDeepTree);
        QVERIFY(deepest.valid());
        // The locked file is named from its own directory: its path is too long to name.
        const FileDescriptor back(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(::fchdir(deepest.get()) == 0);
        // The name is relative, so it means the right file only while the current directory is the
        // deepest one. The same holds when the object is destroyed, hence the fchdir pairs around
        // each reset().
        auto locked = std::make_unique<UndeletableFile>(QStringLiteral("LOCKED"));
        QVERIFY(::fchdir(back.get()) == 0);
        if (!locked->works()) {
            QVERIFY(::fchdir(deepest.get()) == 0);
            locked.reset();
            QVERIFY(::fchdir(back.get()) == 0);
            // The skip would leave the deep tree to cleanup(), so it is removed here first.
            removeLeftoverDirectory(leftover_);
            QSKIP("no way to make a file undeletable here");
        }

        FakeMessageBoxes boxes;
        boxes.expect(BoxKind::Warning);
        removeLeftoverAtStartup(programDir_);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, expectedWarning());
        QCOMPARE(programCursor(), CursorSetting::Arrow);
        // Asked through the descriptor, because no path to this file is short enough.
        QVERIFY(::faccessat(deepest.get(), "LOCKED", F_OK, 0) == 0);

        QVERIFY(::fchdir(deepest.get()) == 0);
        locked.reset();
        QVERIFY(::fchdir(back.get()) == 0);
        // With the lock gone the same tree can be removed, so the file alone had stopped it.
        removeLeftoverDirectory(leftover_);
        QVERIFY(!present(leftover_));
    }

    void removalErrorsCarryKindAndPath()
    {
        // Start-up takes an absent leftover as nothing to do; the direct call treats it as an
        // error that names the path.
        try {
            removeLeftoverDirectory(leftover_);
            QFAIL("a missing directory cannot be removed");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), kind::File);
            QVERIFY2(e.message().contains(leftover_), qPrintable(e.message()));
        }
        // The cursor must come back on the way out through an exception too.
        QCOMPARE(programCursor(), CursorSetting::Arrow);

        makeFile(leftover_);
        QVERIFY_THROWS_EXCEPTION(Error, removeLeftoverDirectory(leftover_));
        QVERIFY(QFileInfo(leftover_).isFile());
    }

    void currentDirectoryInsideIsLeftForTheParent_data()
    {
        QTest::addColumn<QString>("below");
        QTest::newRow("the leftover directory") << QString();
        QTest::newRow("two levels down") << QStringLiteral("/A/B");
    }
    void currentDirectoryInsideIsLeftForTheParent()
    {
        QFETCH(QString, below);
        makeDirs(leftover_ + "/A/B");
        makeFile(leftover_ + "/A/B/f");
        makeFile(leftover_ + "/g");
        // On Linux a directory can be removed while it is the current one, which would leave the
        // process in a place that no longer exists.
        QVERIFY(QDir::setCurrent(leftover_ + below));

        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(!present(leftover_));
        // The removal has moved the process up to the program directory. The canonical path is
        // compared because currentPath() comes back with links resolved.
        QCOMPARE(QDir::currentPath(), QDir(programDir_).canonicalPath());
    }

    void currentDirectoryElsewhereStays()
    {
        makeDirs(leftover_ + "/A");
        QVERIFY(QDir::setCurrent(outside_));
        removeLeftoverDirectory(leftover_);
        QCOMPARE(QDir::currentPath(), QDir(outside_).canonicalPath());
    }

    void linksAreRemovedNotFollowed()
    {
        const auto before = snapshotTree(outside_);
        makeDirs(leftover_ + "/sub");
        makeLink(outside_ + "/dir", leftover_ + "/todir");
        makeLink(outside_ + "/file.txt", leftover_ + "/tofile");
        makeLink(outside_ + "/dir", leftover_ + "/sub/todir");
        makeLink(outside_, leftover_ + "/sub/toall");
        makeLink(root_->filePath("nowhere"), leftover_ + "/dangling");
        // Leads from sub back to $$TEMP, so a walk that followed it would go round in a circle.
        makeLink("..", leftover_ + "/sub/up");

        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(!present(leftover_));
        QCOMPARE(snapshotTree(outside_), before);
        QVERIFY(QFileInfo::exists(programDir_ + "vantrycd.ini"));
    }

    // Only the link goes; the directory it points to keeps its files.
    void leftoverThatIsALinkIsRemovedAsALink()
    {
        const auto before = snapshotTree(outside_);
        makeLink(outside_ + "/dir", leftover_);
        FakeMessageBoxes boxes;
        removeLeftoverAtStartup(programDir_);
        QVERIFY(!present(leftover_));
        QCOMPARE(snapshotTree(outside_), before);
    }

    void treeChangingDuringRemovalNeverReachesOutside()
    {
        // Directories are swapped for links to the outside while the removal runs.
        const auto before = snapshotTree(outside_);
        FakeMessageBoxes boxes;
        boxes.allowAny({BoxKind::Warning}); // a round that loses the race gives the warning
        for (int round = 0; round < 30; ++round) {
            // Also fills up what the last round left, which works only if no sN is still a link:
            // makeFile would then write through it into the outside tree.
            for (int i = 0; i < 20; ++i) {
                const QString sub = leftover_ + QStringLiteral("/s%1").arg(i);
                makeDirs(sub);
                makeFile(sub + "/f1");
                makeFile(sub + "/f2");
            }
            std::atomic<bool> stop = false;
            const QByteArray base = QFile::encodeName(leftover_);
            const QByteArray target = QFile::encodeName(outside_ + "/dir");
            // Each pass moves a directory sN aside to sNx and puts a link to outside/dir in its
            // place. When sN has already been removed the rename fails and no link is made.
            std::thread swapper([&] {
                while (!stop) {
                    for (int i = 0; i < 20 && !stop; ++i) {
                        const QByteArray sub = base + "/s" + QByteArray::number(i);
                        if (::rename(sub.constData(), (sub + "x").constData()) == 0)
                            ::symlink(target.constData(), sub.constData());
                    }
                }
            });
            removeLeftoverAtStartup(programDir_);
            stop = true;
            // Joined before the checks: a failing QCOMPARE returns at once, and destroying a
            // thread that is still joinable ends the program. The thread also uses stop, base and
            // target by reference.
            swapper.join();
            QCOMPARE(snapshotTree(outside_), before);
            if (present(leftover_))
                removeLeftoverDirectory(leftover_); // the swapper has stopped: this clears it
        }
        QCOMPARE(programCursor(), CursorSetting::Arrow);
    }
};

QTEST_MAIN(TestLeftoverRemoval)
#include "test_leftover_removal.moc"
