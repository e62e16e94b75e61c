/*
 * Each file is opened through an SQLite handle of its own, apart from the program's connections,
 * and one text value is read from it. The files are then grouped by that value, and two or more
 * groups make a message. A file that gives no value joins no group, so unstamped or missing files
 * cannot cause a complaint.
 */
#include "data/BuildStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

#include <sqlite3.h>

namespace vantry {

QString buildStampOf(const QString& tableFile)
{
    if (!QFileInfo(tableFile).isFile())
        return {};
    sqlite3* db = nullptr;
    // Immutable: no lock is taken and nothing is created beside the file.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(tableFile).absoluteFilePath(), "/")
                           + "?mode=ro&immutable=1";
    QString stamp;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT \"Build\" FROM ") + kBuildStampTable + " LIMIT 1";
        // A missing table or column fails the prepare and an empty table gives no row, so these,
        // like a value that is not text, leave the stamp empty.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW
            && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            stamp = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).left(64);
        sqlite3_finalize(stmt);
    }
    // Needed after a failed open too, since SQLite may still have given a handle; closing a null
    // one does nothing.
    sqlite3_close_v2(db);
    return stamp;
}

QString mixedBuildProblem(const QStringList& tableFiles)
{
    QMap<QString, QStringList> byStamp;
    QStringList order;
    for (const QString& file : tableFiles) {
        const QString stamp = buildStampOf(file);
        if (stamp.isEmpty())
            continue;
        // QMap sorts by stamp, so the order of first meeting is kept apart: the first file's group
        // is then "one build".
        if (!byStamp.contains(stamp))
            order.append(stamp);
        byStamp[stamp].append(QFileInfo(file).fileName());
    }
    if (order.size() < 2)
        return {};
    QStringList groups;
    for (qsizetype i = 0; i < order.size(); ++i)
        groups.append(QStringLiteral("%1 %2 of %3").arg(byStamp.value(order[i]).join(QStringLiteral(" and ")),
                                                        byStamp.value(order[i]).size() > 1 ? "are" : "is",
                                                        i == 0 ? QStringLiteral("one build") : QStringLiteral("another")));
    return QStringLiteral("%1: a build was cut short between its tables; build the collection again")
        .arg(groups.join(QStringLiteral(", ")));
}

} // namespace vantry
