#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace vantry {

// Entry k of the directory belongs to author id k + 1.
struct AuthorEntry {
    QString text;   // name left-justified to 64 characters, then the id ("%-64s%d")
    QByteArray bio; // "Bio & E-mail address" exactly as stored
};
using AuthorList = QList<AuthorEntry>;

QString makeAuthorEntryText(const QString& name, qint64 id);

// Fills `list` from AUTHOR.DB in `databaseDir`, one pass in key order. Entries read
// before a failure stay; the failure is raised.
void LoadAuthorDirectory(AuthorList& list, const QString& databaseDir);

// The name part of an AuthorEntry text.
QString ExtractAuthorName(const QString& entryText);

// The entry of author `id`; raises a list index error outside 1 … size.
const AuthorEntry& authorEntryOf(const AuthorList& list, qint64 id);
QString AuthorNameOf(const AuthorList& list, qint64 id);

// The biography split into memo lines: one per sentence, stored line or 255 characters.
QStringList splitBiography(const QByteArray& buffer);
// Replaces the memo's lines with the biography.
void FillBioMemo(QPlainTextEdit* memo, const QByteArray& buffer);

} // namespace vantry
