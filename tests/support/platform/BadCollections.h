#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vantry::testing {

// A table file written cell by cell, whatever its schema: values are bound as
// they come (a QByteArray as text of exactly those bytes, so that invalid UTF-8
// can be stored; a null QVariant as NULL). `afterRows` runs once the rows are in
// (indexes made afterwards put their pages behind the table's).
void writeRawTable(const QString& file, const QByteArray& createSql, const QList<QVariantList>& rows,
                   const QList<QByteArray>& afterRows = {});

// Damage done to an existing file.
void makeZeroBytes(const QString& file);
void truncateToHalf(const QString& file);
void fillWithRandomBytes(const QString& file, int size = 16384);
// Replaces the file with a directory of that name, holding one file.
void makeDirectoryInstead(const QString& file);

// Overwrites one table page in the middle of the table's pages. The table must
// have been written before any index (writeRawTable with the index in afterRows).
// Returns the damaged page's number (1-based) or 0 when the file is too small.
int damageMiddleTablePage(const QString& file);

// Breaks the overflow chain of the one long text made of `marker` bytes (at
// least two pages long): the row still counts, but reading its text fails.
// Returns the page changed, 0 when no such text is found.
int damageOverflowChain(const QString& file, char marker);

// Whether a full scan of `table` in `file` fails while its first rows still read.
bool fullScanFailsButFirstRowsRead(const QString& file, const QString& table);

// Every entry below `dir` (relative path -> type, permission bits and SHA-256 of
// the content), read as the user running the test. Equal snapshots mean that
// nothing was created, removed or changed.
QMap<QString, QByteArray> snapshotTree(const QString& dir);

// Runs this test program again as a child, limited to one test function (with
// its data tag), with `environment` added. With `asOtherUser`, the child runs as
// nobody (uid and gid 65534) through setpriv, so that file permissions apply,
// which they do not for root. Returns the child's exit code; its output goes to
// `output`. -1 when the child could not be started or did not end within
// `timeLimitMs`.
int runChildTest(const QString& functionWithTag, const QProcessEnvironment& environment, bool asOtherUser,
                 QString* output, int timeLimitMs = 120000);
// As runChildTest, the child started through `command` (a program and its
// arguments, given the child's own command line after them), e.g. in namespaces
// of its own.
int runChildTestUnder(const QStringList& command, const QString& functionWithTag,
                      const QProcessEnvironment& environment, bool asOtherUser, QString* output,
                      int timeLimitMs = 120000);

// True when this process is the child of runChildTest.
bool isChildTest();
// The value of one environment variable handed to the child.
QString childValue(const char* name);

// Makes `path` and every directory above it up to the root passable for other
// users (the temporary directories are created for their owner only).
void openForOtherUsers(const QString& path);
// Gives the tree below and including `path` to nobody.
void giveToNobody(const QString& path);

// Sets QTEST_FUNCTION_TIMEOUT (milliseconds) unless the caller's environment has
// one: a test function that would hang fails when it runs out. Call before qExec.
void boundEveryTestFunction(int milliseconds);

} // namespace vantry::testing
