#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry {

// Entry k of the directory belongs to author id k + 1.
// The name and the id are kept apart: a name of 64 characters or more runs
// into the id in the entry text, which then gives neither back reliably.
struct AuthorEntry {
    QString text;   // name left-justified to 64 characters, then the id ("%-64s%d"); the sort key
    QByteArray bio; // "Bio & E-mail address" exactly as stored
    QString name;   // "NAME" whole
    qint64 id = 0;  // "AUTHOR ID"
};
using AuthorList = QList<AuthorEntry>;

QString makeAuthorEntryText(const QString& name, qint64 id);
AuthorEntry makeAuthorEntry(const QString& name, qint64 id, const QByteArray& bio = {});

// Fills `list` from AUTHOR.DB in `databaseDir`, one pass in key order. Entries read
// before a failure stay; the failure is raised.
void LoadAuthorDirectory(AuthorList& list, const QString& databaseDir);

// The entry of author `id`; raises a list index error outside 1 … size.
const AuthorEntry& authorEntryOf(const AuthorList& list, qint64 id);
QString AuthorNameOf(const AuthorList& list, qint64 id);

// The biography split into memo lines: one per sentence, stored line or 255 characters.
QStringList splitBiography(const QByteArray& buffer);
// What the biography box shows: the lines of the biography's first 64 KB, one
// to a paragraph, without the line ends that closed them.
QString biographyShownText(const QByteArray& buffer);

} // namespace vantry
