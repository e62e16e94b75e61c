#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// The three tables are put in place by three renames, which no file system
// makes one step: each file of one build carries the same stamp, so that a set
// mixed by a build cut between its renames is told apart from a whole one.
inline constexpr const char* kBuildStampTable = "BUILD_STAMP";

// The stamp `tableFile` carries; empty when it carries none (a table made
// otherwise) or cannot be read (its own reading reports that).
QString buildStampOf(const QString& tableFile);

// Empty when the stamped ones among `tableFiles` carry one stamp; otherwise a
// message naming which file is of which build ("ARTICLE.DB is of one build,
// AUTHOR.DB and KEYWORD.DB are of another: ...").
QString mixedBuildProblem(const QStringList& tableFiles);

} // namespace vantry
