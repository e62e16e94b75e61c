#pragma once
// Xapian's header names members slots and signals: it comes before any of Qt's.
// Include this first in a source that uses Xapian, and in no header Qt code sees.
#include <xapian.h>

#include "fulltext/TextIndex.h"

#include <string>

namespace vantry {

// Opens `file` read-only; raises Error (in the reader's words) when it is not
// a text index this program reads.
Xapian::Database openTextIndex(const QString& file);

// Xapian's strings are UTF-8.
inline std::string utf8(const QString& text) { return text.toStdString(); }
inline QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

} // namespace vantry
