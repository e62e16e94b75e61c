#pragma once
#include <QString>

struct sqlite3;

namespace vantry {

// LIKE that ignores the case of every letter, also outside ASCII, and UPPER for all of Unicode.
void registerSqlFunctions(sqlite3* db);

// The LIKE match itself: % any run, _ any one character; `escape` 0 for none.
bool likeMatches(const QString& pattern, const QString& text, char32_t escape = 0);

} // namespace vantry
