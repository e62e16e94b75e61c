#include "data/SideTableCache.h"
#include "data/ArticleRankTable.h"
#include "data/Connection.h"
#include "data/KeywordListTable.h"
#include "data/TableFileWriter.h"
#include "platform/Error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace vantry {
namespace {

// Bump when what the cache holds changes: files of an older form are then written anew.
constexpr int CacheFormat = 1;

QString fileIdentity(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const std::optional<QByteArray> head = tableFileHeader(file);
    const quint32 counter = head ? qFromBigEndian<quint32>(head->constData() + 24) : 0;
    return QStringLiteral("%1 dev %2 ino %3 size %4 changed %5.%6 counter %7")
        .arg(QFileInfo(file).canonicalFilePath())
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(counter);
}

// Lowest priority for the calling thread: the window's thread is never held back by it.
void lowerThisThread()
{
    sched_param none{};
    none.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

// Every column's ranks read back whole.
bool cachedRanksWhole(const QString& file, const QString& identity, const AuthorList& authors)
{
    for (const RankedColumn column : RankedColumns)
        if (!readCachedRanks(file, identity, column, authors))
            return false;
    return true;
}

} // namespace

QString collectionIdentity(const QString& dir)
{
    QStringList parts{QStringLiteral("vantry side tables %1, engine %2").arg(CacheFormat).arg(QString::fromLatin1(sqlite3_libversion()))};
    const QStringList entries = QDir(dir).entryList(QDir::Files);
    for (const char* name : {"ARTICLE.DB", "AUTHOR.DB"}) {
        // A disc copied with other letter case still works.
        QString file = QString::fromLatin1(name);
        for (const QString& entry : entries)
            if (entry.compare(file, Qt::CaseInsensitive) == 0) {
                file = entry;
                break;
            }
        const QString identity = fileIdentity(QDir(dir).filePath(file));
        if (identity.isEmpty())
            return {};
        parts.append(identity);
    }
    return parts.join(QLatin1Char('\n'));
}

QString sideTableCacheDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".cache"));
    return QDir(base).filePath(QStringLiteral("vantry"));
}

QString sideTableCacheFile(const QString& identity)
{
    const QByteArray digest = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(sideTableCacheDir()).filePath(QString::fromLatin1(digest) + QStringLiteral(".DB"));
}

void trimSideTableCache(const QString& keep, qint64 maxBytes)
{
    QDir dir(sideTableCacheDir());
    // Least recently used last.
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.DB"), QStringLiteral("*.DB.part")}, QDir::Files, QDir::Time);
    const QFileInfo kept(keep);
    qint64 total = kept.exists() ? kept.size() : 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& info : files) {
        // A half-written file of a writer that never finished (one still writing is younger than a day).
        if (info.fileName().endsWith(QLatin1String(".part"))) {
            if (info.lastModified().toUTC().secsTo(now) > 24 * 3600)
                QFile::remove(info.absoluteFilePath());
            continue;
        }
        if (info.absoluteFilePath() == kept.absoluteFilePath())
            continue;
        if (total + info.size() <= maxBytes) {
            total += info.size();
            continue;
        }
        QFile::remove(info.absoluteFilePath());
    }
}

CacheOutcome writeSideTableCache(const QString& dir, const AuthorList& authors, const std::function<bool()>& stopped)
{
    try {
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        if (stopped)
            connection->stopWhen(stopped);
        if (readStoredRanks(*connection, RankedColumn::Title, authors)) {
            const QString identity = collectionIdentity(dir);
            const QString file = sideTableCacheFile(identity);
            if (identity.isEmpty() || !readCachedRanks(file, identity, RankedColumn::Title, authors))
                return CacheOutcome::NotNeeded; // the tool's own
            if (cachedRanksWhole(file, identity, authors)) {
                // Used again: the last to go.
                ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0);
                return CacheOutcome::AlreadyThere;
            }
        }
        const QString identity = collectionIdentity(dir);
        if (identity.isEmpty())
            return CacheOutcome::Failed;
        const QString file = sideTableCacheFile(identity);
        if (!QDir().mkpath(sideTableCacheDir()))
            return CacheOutcome::Failed;
        const auto version = tableFileVersion(connection->tableFile(QStringLiteral("ARTICLE")));
        TableFileWriter target(sideTableCacheDir(), QFileInfo(file).completeBaseName());
        const bool written = writeArticleRanks(
            target, [&](const QString& sql) { return connection->prepare(sql); }, authors,
            {qint64(version.value_or(0)), 0, identity}, stopped);
        if (!written)
            return stopped && stopped() ? CacheOutcome::Stopped : CacheOutcome::Failed;
        // The tables could have changed while they were read: then this is no file of theirs.
        if (collectionIdentity(dir) != identity)
            return CacheOutcome::Failed;
        target.commit();
        trimSideTableCache(file);
        return CacheOutcome::Written;
    } catch (const std::exception&) {
        return stopped && stopped() ? CacheOutcome::Stopped : CacheOutcome::Failed;
    }
}

SideTableCacheWriter::SideTableCacheWriter(const QString& dir, AuthorList authors, std::function<void(CacheOutcome)> done)
    : stop_(std::make_shared<std::atomic_bool>(false))
{
    thread_ = std::thread([dir, authors = std::move(authors), done = std::move(done), stop = stop_] {
        lowerThisThread();
        const CacheOutcome outcome = writeSideTableCache(dir, authors, [stop] { return stop->load(); });
        if (done)
            done(outcome);
    });
}

SideTableCacheWriter::~SideTableCacheWriter()
{
    stop_->store(true);
    if (thread_.joinable())
        thread_.join();
}

} // namespace vantry
