/*
 * Finds the on-disk spelling of a path by walking it from the left. Each name is looked up in the
 * directory resolved so far, so a corrected parent is used for its children.
 */
#include "core/NameInAnyCase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vantry {
namespace {

// The entry of `directory` named `name`, exact spelling first; empty when none.
QString entryInAnyCase(const QString& directory, const QString& name)
{
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

} // namespace

QString pathInAnyCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    // A leading "/" yields an empty first part, which leaves resolved empty; the next look-up must
    // then use "/" instead of the current directory. A trailing "/" yields an empty last part,
    // which puts the separator back.
    const QChar sep = QLatin1Char('/');
    const QString given = QDir::fromNativeSeparators(path);
    const QStringList parts = given.split(sep);
    QString resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString prefix = i == 0 ? QString() : resolved + sep;
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            resolved = prefix + part;
            continue;
        }
        const QString found = entryInAnyCase(i == 0 ? QString() : (resolved.isEmpty() ? QString(sep) : resolved), part);
        if (found.isEmpty()) {
            // Not there in any case: the rest as given.
            const QStringList rest = parts.mid(i);
            // Nothing below a missing directory can be looked up, but the parents already
            // corrected are kept.
            resolved = prefix + rest.join(sep);
            break;
        }
        resolved = prefix + found;
    }
    return resolved;
}

} // namespace vantry
