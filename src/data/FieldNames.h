#pragma once
#include <QString>

// The tables' field names, spelt exactly as the tables spell them.
namespace vantry::field {

// ARTICLE
inline const QString ArticleId = QStringLiteral("Article ID");
inline const QString ArticleType = QStringLiteral("Article Type");
inline const QString Directory = QStringLiteral("Directory");
inline const QString Title = QStringLiteral("Title");
inline const QString Author1 = QStringLiteral("Author 1");
inline const QString Author2 = QStringLiteral("Author 2");
inline const QString Author3 = QStringLiteral("Author 3");
inline const QString Issue = QStringLiteral("Issue #");
inline const QString PageNumber = QStringLiteral("Page Number");
inline const QString Summary = QStringLiteral("Summary");

// AUTHOR
inline const QString AuthorId = QStringLiteral("AUTHOR ID");
inline const QString AuthorName = QStringLiteral("NAME");
inline const QString AuthorBio = QStringLiteral("Bio & E-mail address");

// KEYWORD ("Article ID" as in ARTICLE)
inline const QString Keyword = QStringLiteral("Keyword");

// "Author 1", "Author 2", "Author 3" for k = 0, 1, 2.
inline const QString& author(int k) { return k == 0 ? Author1 : k == 1 ? Author2 : Author3; }

// TABLE."field", as a statement names a field.
inline QString inTable(const QString& table, const QString& name)
{
    return table + QStringLiteral(".\"") + name + QLatin1Char('"');
}

} // namespace vantry::field
