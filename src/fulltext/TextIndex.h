#pragma once
#include <QString>

namespace vantry {

// TEXT.DB beside the tables: one FTS5 table TEXT, a row per article (rowid =
// "Article ID"), its document's name, the document's size and time when its
// text was taken ("Stamp"), and the text ("Body"). The tokenizer folds case and
// removes diacritics, so "resume" finds "résumé" and "RESUME".
inline const QString kTextIndexFileName = QStringLiteral("TEXT.DB");
inline const QString kTextTable = QStringLiteral("TEXT");
inline constexpr int kTextBodyColumn = 3;
inline constexpr const char* kTextTableSchema =
    "CREATE VIRTUAL TABLE TEXT USING fts5(\"Article ID\" UNINDEXED, \"Document\" UNINDEXED, \"Stamp\" UNINDEXED, "
    "\"Body\", tokenize = 'unicode61 remove_diacritics 2')";

// The file of the text index in `dir`, or the empty text when there is none.
QString textIndexFile(const QString& dir);

// What identifies one version of a document: its size and modification time.
QString documentStamp(const QString& fileName);

} // namespace vantry
