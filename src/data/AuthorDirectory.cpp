#include "data/AuthorDirectory.h"
#include "data/Connection.h"
#include "data/FieldNames.h"
#include "data/FieldValues.h"
#include "data/SideTableCache.h"
#include "data/TableReader.h"
#include "platform/Error.h"

#include <algorithm>

namespace vantry {

AuthorList::AuthorList(std::initializer_list<AuthorEntry> entries)
{
    for (const AuthorEntry& entry : entries)
        append(entry);
}

void AuthorList::append(const AuthorEntry& entry)
{
    const QByteArray name = entry.name.toUtf8();
    append(entry.id, name, entry.bio);
}

void AuthorList::append(qint64 id, QByteArrayView name, QByteArrayView bio)
{
    constexpr qsizetype BlockBytes = 1 << 20;
    const qsizetype needed = name.size() + bio.size();
    if (blocks_.isEmpty() || blocks_.last().size() + needed > blocks_.last().capacity()) {
        blocks_.append(QByteArray());
        blocks_.last().reserve(std::max(BlockBytes, needed));
    }
    QByteArray& block = blocks_.last();
    places_.append({id, qint32(blocks_.size() - 1), qint32(block.size()), qint32(name.size()), qint32(bio.size())});
    block.append(name);
    block.append(bio);
}

void AuthorList::appendWithoutBio(qint64 id, QByteArrayView name, qint64 row)
{
    append(id, name, {});
    places_.last().row = row;
}

void AuthorList::clear()
{
    blocks_.clear();
    places_.clear();
    biographies_.reset();
}

QByteArrayView AuthorList::bytesAt(const Place& p) const
{
    return QByteArrayView(blocks_[p.block]).sliced(p.start, qsizetype(p.nameBytes) + p.bioBytes);
}

QString AuthorList::nameAt(qsizetype i) const
{
    const Place& p = places_[i];
    return QString::fromUtf8(bytesAt(p).first(p.nameBytes));
}

QByteArray AuthorList::bioAt(qsizetype i) const
{
    const Place& p = places_[i];
    if (p.row >= 0 && biographies_)
        return biographies_->biography(p.row);
    return bytesAt(p).sliced(p.nameBytes).toByteArray();
}

QString makeAuthorEntryText(const QString& name, qint64 id)
{
    return name.leftJustified(64, QLatin1Char(' ')) + QString::number(id);
}

AuthorEntry makeAuthorEntry(const QString& name, qint64 id, const QByteArray& bio) { return {name, bio, id}; }

namespace {

const QString AuthorReading = QStringLiteral("Reading table AUTHOR");

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// The table's own spelling of a field, without regard to case; empty when it has none.
QString columnNamed(const Statement& statement, const QString& name)
{
    for (int c = 0; c < statement.columnCount(); ++c)
        if (statement.columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return statement.columnName(c);
    return {};
}

// A field as the table reader gives it as a whole number.
std::int32_t intAt(const Statement& row, int column)
{
    switch (row.type(column)) {
    case Statement::Type::Integer: return toInt32(QVariant(row.integer(column)));
    case Statement::Type::Real: return toInt32(QVariant(qint64(row.real(column))));
    case Statement::Type::Null: return 0;
    default: return toInt32(QVariant(row.text(column)));
    }
}

class TableBiographies : public BiographySource {
public:
    TableBiographies(std::shared_ptr<Connection> connection, const QString& bioColumn)
        : connection_(std::move(connection)),
          sql_(QStringLiteral("SELECT %1 FROM \"AUTHOR\" WHERE rowid = ?").arg(quoted(bioColumn)))
    {
    }
    QByteArray biography(qint64 row) const override
    {
        if (read_.isNull())
            read_ = connection_->prepare(sql_);
        read_.reset();
        read_.bind(1, row);
        if (!read_.step(AuthorReading))
            return {};
        const QByteArrayView bytes = read_.bytes(0);
        QByteArray bio(bytes.isNull() ? "" : bytes.data(), bytes.size());
        read_.reset();
        return bio;
    }

private:
    std::shared_ptr<Connection> connection_;
    QString sql_;
    mutable Statement read_;
};

// Every field of every row, as the table reader gives them: for a table whose
// rows cannot be told by their row number.
void loadWhole(AuthorList& list, const QString& databaseDir)
{
    TableReader reader; // closed on every path by its destructor
    reader.setDatabaseDir(databaseDir);
    reader.setTableName(QStringLiteral("AUTHOR.DB"));
    reader.open();
    while (!reader.eof()) {
        // The views hold until the next move; the list copies their bytes at once.
        const qint64 id = reader.fieldInt(field::AuthorId);
        const QByteArrayView name = reader.fieldView(field::AuthorName);
        list.append(id, name, reader.fieldView(field::AuthorBio));
        reader.next();
    }
    reader.close();
}

} // namespace

void loadAuthorDirectory(AuthorList& list, const QString& databaseDir)
{
    std::shared_ptr<Connection> connection = Connection::forDirectory(databaseDir);
    QString idColumn, nameColumn, bioColumn;
    Statement names;
    {
        // The whole table's statement, as a whole read prepares it: the same errors, and its fields.
        connection->attachTable(QStringLiteral("AUTHOR"));
        const Statement whole = connection->prepare(QStringLiteral("SELECT * FROM \"AUTHOR\""));
        idColumn = columnNamed(whole, field::AuthorId);
        nameColumn = columnNamed(whole, field::AuthorName);
        bioColumn = columnNamed(whole, field::AuthorBio);
        if (!idColumn.isEmpty() && !nameColumn.isEmpty())
            names = connection->tryPrepare(QStringLiteral("SELECT rowid, %1, %2 FROM \"AUTHOR\" ORDER BY rowid")
                                               .arg(quoted(idColumn), quoted(nameColumn))
                                               .toUtf8());
    }
    if (names.isNull()) {
        loadWhole(list, databaseDir); // a missing field, or no row numbers: as a whole read goes
        return;
    }
    // The names in the user's cache, where the tool wrote no index of them: the table's pages are then
    // read only for the biographies shown.
    if (const QString cache = cachedSideTables(*connection); !cache.isEmpty()) {
        Statement cached = connection->tryPrepare(
            QStringLiteral("SELECT \"Row\", \"AUTHOR ID\", \"NAME\" FROM %1.\"%2\" ORDER BY rowid").arg(cache, QLatin1String(kAuthorNameTable)).toUtf8());
        if (!cached.isNull())
            names = std::move(cached);
    }
    list.setBiographySource(bioColumn.isEmpty() ? nullptr : std::make_shared<TableBiographies>(connection, bioColumn));
    while (names.step(AuthorReading)) {
        if (bioColumn.isEmpty())
            throw Error(kind::Database, QStringLiteral("Field '%1' not found").arg(field::AuthorBio));
        list.appendWithoutBio(intAt(names, 1), names.bytes(2), names.integer(0));
    }
}

qsizetype authorPlaceOf(const AuthorList& list, qint64 id)
{
    if (id < 1 || id > list.size())
        throw Error(kind::ListIndex,
                    QStringLiteral("Author %1 is not in the author directory (it holds authors 1 to %2)")
                        .arg(id)
                        .arg(list.size()));
    const qsizetype place = qsizetype(id - 1);
    // A table with a gap in its ids has another author at this place: an error, not a wrong name.
    if (list.idAt(place) != id)
        throw Error(kind::ListIndex,
                    QStringLiteral("Author %1 is not in the author directory (its place holds author %2)")
                        .arg(id)
                        .arg(list.idAt(place)));
    return place;
}

AuthorEntry authorEntryOf(const AuthorList& list, qint64 id) { return list.at(authorPlaceOf(list, id)); }

QString authorNameOf(const AuthorList& list, qint64 id) { return list.nameAt(authorPlaceOf(list, id)); }

QStringList splitBiography(const QByteArray& buffer)
{
    QStringList lines;
    if (buffer.isEmpty())
        return lines;
    // Characters are whole code points, so a line never ends inside one.
    const QList<uint> chars = QString::fromUtf8(buffer).toUcs4();
    const qsizetype n = chars.size();
    qsizetype i = 0;
    while (i < n) {
        QList<uint> line;
        for (;;) {
            const uint c = chars[i++];
            line.append(c);
            if (line.size() == 1 && c == ' ')
                line.removeLast();
            bool end = i >= n;
            if (!line.isEmpty()) {
                const uint last = line.last();
                end = end || last == '\n' || last == '\r' || line.size() >= 255
                    || (last == ' ' && line.size() >= 2 && line[line.size() - 2] == '.');
            }
            if (end)
                break;
        }
        while (!line.isEmpty() && line.last() == ' ')
            line.removeLast();
        lines.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(line.constData()), line.size()));
    }
    return lines;
}

namespace {

// Far beyond any real biography: a longer one is cut, at a character's start,
// so that showing it never stalls the window (10 MB took seconds a refresh).
constexpr qsizetype BiographyShownBytes = 64 * 1024;

QByteArray shownPart(const QByteArray& buffer)
{
    if (buffer.size() <= BiographyShownBytes)
        return buffer;
    qsizetype end = BiographyShownBytes;
    while (end > 0 && (uchar(buffer[end]) & 0xC0) == 0x80)
        --end;
    return buffer.left(end);
}

} // namespace

QString biographyShownText(const QByteArray& buffer)
{
    const QStringList lines = splitBiography(shownPart(buffer));
    QStringList shown;
    shown.reserve(lines.size());
    for (QString line : lines) {
        // The line end that closed a line stays in it; the memo shows it as the break.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        shown.append(line);
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace vantry
