/*
 * Locates the text index in a directory, opens it read-only and turns Xapian's failures into an
 * Error that names the file and tells the reader to rebuild. Both lookups give an empty path when
 * no file matches, to be tested before opening. Stamping a document and folding accents stand
 * apart and share no state.
 */
#include "fulltext/XapianIndex.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace vantry {
namespace {

QString fileInAnyCase(const QString& dir, const QString& name)
{
    const QDir d(dir);
    // The exact spelling wins over others differing only in case, and spares listing the
    // directory.
    if (QFileInfo(d.filePath(name)).isFile())
        return d.filePath(name);
    const QStringList entries = d.entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(entry);
    return {};
}

} // namespace

QString textIndexFile(const QString& dir) { return fileInAnyCase(dir, kTextIndexFileName); }

QString oldTextIndexFile(const QString& dir) { return fileInAnyCase(dir, kOldTextIndexFileName); }

Xapian::Database openTextIndex(const QString& file)
{
    const QString name = QDir::toNativeSeparators(file);
    try {
        Xapian::Database db(QFile::encodeName(file).toStdString(), Xapian::DB_OPEN);
        // Xapian gives an empty string for a key never set, so a foreign database is refused here
        // too.
        if (db.get_metadata(textindex::LayoutKey) != textindex::Layout)
            throw Error(kind::Database, QStringLiteral("%1 is not a text index this version reads: %2")
                                            .arg(name, kRebuildTextIndex));
        return db;
    } catch (const Xapian::DatabaseVersionError&) {
        // Caught ahead of Xapian::Error, its base class, which would otherwise report an
        // unreadable format as damage.
        throw Error(kind::Database, QStringLiteral("%1 was written in a format this version cannot read: %2")
                                        .arg(name, kRebuildTextIndex));
    } catch (const Xapian::Error&) {
        // The library's own text names its internals; the reader needs what to do.
        throw Error(kind::Database, QStringLiteral("%1 cannot be read (damaged, or not a text index): %2")
                                        .arg(name, kRebuildTextIndex));
    }
}

QString documentStamp(const QString& fileName)
{
    const QFileInfo info(fileName);
    // UTC keeps the stamp unchanged when the machine's time zone changes.
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toUTC().toString(Qt::ISODateWithMs));
}

QString foldedAccents(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c.unicode() < 0xC0 || c.isSurrogate())
            continue;
        const QString parts = QString(c).normalized(QString::NormalizationForm_D);
        if (parts.size() < 2 || parts[0].category() == QChar::Mark_NonSpacing || parts[0].isSurrogate())
            continue;
        bool marksOnly = true;
        for (qsizetype i = 1; i < parts.size(); ++i)
            marksOnly = marksOnly && parts[i].category() == QChar::Mark_NonSpacing;
        // "é" decomposes to "e" and one mark, so "e" replaces it in place; a Hangul syllable
        // decomposes to letters and stays whole.
        if (marksOnly)
            c = parts[0];
    }
    return folded;
}

} // namespace vantry
