#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantry {

// True when the directory holds a collection: its article table, in any letter case.
bool holdsCollection(const QString& directory);

// The collection opened last, kept in the user's configuration
// ($XDG_CONFIG_HOME/vantry/last-collection) as the directory's bytes.
QString lastCollectionFile();
std::optional<QByteArray> lastCollection();
// Best effort: a configuration that cannot be written only loses the memory.
void rememberCollection(const QString& directory);

// The top directories of the mounted volumes that hold a collection (a disc).
QStringList mountedCollections();

// What a program with no collection beside it and none named on its command
// line opens, in the order a user expects: the collection opened last while it
// is still there (as an editor reopens its last file), else the one collection
// on a mounted volume (the disc just inserted), else the user's choice in a
// directory dialog. Empty when the user cancelled the choice.
struct CollectionSources {
    std::function<std::optional<QByteArray>()> last = lastCollection;
    std::function<QStringList()> mounted = mountedCollections;
};
QString findCollection(const CollectionSources& sources = {});

// The text shown before the directory dialog, and when the chosen directory holds no collection.
QString noCollectionFoundText();
QString notACollectionText(const QString& directory);

} // namespace vantry
