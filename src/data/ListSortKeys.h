#pragma once
#include "data/AuthorDirectory.h"
#include "data/Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace vantry {

// The result list's orders, each made from one key per article whose bytes
// compare (as memcmp, shorter first) in the order the list shows: the tool's
// stored ranks, the user's cache and the program's own sort all come from these.
//
// - numbers by value (a table built elsewhere may hold empty fields, reals or
//   texts there: empty first, then numbers, texts and blobs by their bytes);
// - a "Disk" row's page number is its size in KB: all such rows after the pages;
// - words and titles naturally, without regard to case: a run of digits counts
//   as its number ("#24" before "#239"), other characters as their case-folded
//   code points (as UTF-8, a byte or so a character);
// - authors by family name, then the given names, author by author; an article
//   without authors after every one with them.

// An integer, real, text, blob or empty value of a number column.
void appendNumberKey(QByteArray& key, const Statement& statement, int column);
QByteArray numberKey(qint64 value);
QByteArray pageKey(qint64 page, bool disk);
// The page key of a value as the engine gave it.
void appendPageKey(QByteArray& key, const Statement& statement, int pageColumn, bool disk);

// Appends the natural key of `text`, the form a title and a type sort by.
void appendNaturalKey(QByteArray& key, QStringView text);
// The same from the text's UTF-8 bytes, as the engine holds them.
void appendNaturalKeyUtf8(QByteArray& key, QByteArrayView utf8);
QByteArray naturalKey(QStringView text);

// The family name and the given names of a name as the table writes it: "Family,
// Given" when it holds a comma, else its last word is the family name.
struct NameParts {
    QString family;
    QString given;
};
NameParts nameParts(const QString& name);

// The key of an article's author names, in the article's order.
QByteArray authorsKey(const QStringList& names);

// The columns the list sorts by (month and year sort as the issue).
enum class RankedColumn { Issue, Page, Type, Title, Authors };
inline constexpr RankedColumn RankedColumns[] = {RankedColumn::Issue, RankedColumn::Page, RankedColumn::Type,
                                                 RankedColumn::Title, RankedColumn::Authors};

// The fields of an article a column's key is made from, in the order appendColumnKey reads them.
QStringList keyFields(RankedColumn column);
// Appends the key of the row `row` stands on, its key fields from column `first` on.
void appendColumnKey(QByteArray& key, const Statement& row, int first, RankedColumn column, const AuthorList& authors);

// Dense ranks of `keys` (0 for the lowest; equal keys, equal ranks): the ranks
// are the keys' order as small integers, so that a sort of any list of articles
// is a sort of integers.
std::vector<quint32> denseRanks(const std::vector<QByteArray>& keys);

} // namespace vantry
