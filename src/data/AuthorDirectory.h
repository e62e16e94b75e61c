#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

namespace vantry {

// One author of the directory, made when asked for.
struct AuthorEntry {
    QString name;   // "NAME" whole
    QByteArray bio; // "Bio & E-mail address" exactly as stored
    qint64 id = 0;  // "AUTHOR ID"
};

// Where the biographies a directory was loaded without are read when asked for,
// by the table row that holds each. Raises Error as reading the table does.
class BiographySource {
public:
    virtual ~BiographySource() = default;
    virtual QByteArray biography(qint64 row) const = 0;
};

// The author directory: entry k belongs to author id k + 1. Names (and
// biographies given with them) stay the table's bytes, in one block, and are
// decoded only when asked for. Loaded from a table, it holds names and ids
// alone: start-up reads every author but shows at most three biographies, each
// read from the table when it is shown.
// The name and the id are kept apart: a name of 64 characters or more runs into
// the id in the entry text, which then gives neither back reliably.
class AuthorList {
public:
    AuthorList() = default;
    AuthorList(std::initializer_list<AuthorEntry> entries);

    void append(const AuthorEntry& entry);
    // `name` is UTF-8, as the table holds it.
    void append(qint64 id, QByteArrayView name, QByteArrayView bio);
    // An author whose biography `biographies` reads from table row `row`.
    void appendWithoutBio(qint64 id, QByteArrayView name, qint64 row);
    void setBiographySource(std::shared_ptr<const BiographySource> biographies) { biographies_ = std::move(biographies); }
    void clear();

    qsizetype size() const { return places_.size(); }
    bool isEmpty() const { return places_.isEmpty(); }
    qint64 idAt(qsizetype i) const { return places_[i].id; }
    QString nameAt(qsizetype i) const;
    // Raises Error when the biography is read from the table and that fails.
    QByteArray bioAt(qsizetype i) const;
    AuthorEntry at(qsizetype i) const { return {nameAt(i), bioAt(i), idAt(i)}; }
    AuthorEntry operator[](qsizetype i) const { return at(i); }
    AuthorEntry last() const { return at(size() - 1); }

private:
    struct Place {
        qint64 id;
        qint32 block;
        qint32 start; // of the name in its block; the biography follows it
        qint32 nameBytes;
        qint32 bioBytes;
        qint64 row = -1; // the table row of a biography read when asked for
    };
    QByteArrayView bytesAt(const Place& p) const;

    // Filled blocks are never moved: a growing single block would copy the whole directory again and again.
    QList<QByteArray> blocks_;
    QList<Place> places_;
    std::shared_ptr<const BiographySource> biographies_;
};

// The name left-justified to 64 characters, then the id ("%-64s%d"): the author list's sort key.
QString makeAuthorEntryText(const QString& name, qint64 id);
AuthorEntry makeAuthorEntry(const QString& name, qint64 id, const QByteArray& bio = {});

// Fills `list` from AUTHOR.DB in `databaseDir`, one pass in key order over the
// ids and names (from an index that holds them, where the file has one); each
// biography is read from the table when it is asked for. Entries read before a
// failure stay; the failure is raised, with the texts a whole read raises.
void loadAuthorDirectory(AuthorList& list, const QString& databaseDir);

// The place in `list` of author `id`; raises a list index error outside 1 … size.
qsizetype authorPlaceOf(const AuthorList& list, qint64 id);
AuthorEntry authorEntryOf(const AuthorList& list, qint64 id);
QString authorNameOf(const AuthorList& list, qint64 id);

// The biography split into memo lines: one per sentence, stored line or 255 characters.
QStringList splitBiography(const QByteArray& buffer);
// What the biography box shows: the lines of the biography's first 64 KB, one
// to a paragraph, without the line ends that closed them.
QString biographyShownText(const QByteArray& buffer);

} // namespace vantry
