/*
 * Picks the collection directory to open when nothing else has named one. findCollection tries the
 * remembered directory, then a lone mounted disc, then asks in a loop until the user picks a
 * folder with an article table or cancels. Each candidate goes through reachableDirectory, and the
 * path returned is the one that gives back, ending in "/". The memory is one line in a file,
 * written by rememberCollection and read by lastCollection; findCollection itself does not write
 * it.
 */
#include "app/StartupCollection.h"
#include "app/StartupPlaces.h"
#include "core/NameInAnyCase.h"
#include "widgets/Dialogs.h"
#include "platform/FileNames.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

namespace vantry {
namespace {

const QString kArticleTable = QStringLiteral("ARTICLE.DB");

// Enough for any path; a longer file is no memory of ours.
constexpr qint64 kMaxRememberedBytes = 64 * 1024;

// With several discs mounted the dialog opens on the first; with none, on the user's folder under
// /media if there is one, else at home.
QString startOfChoice(const QStringList& mounted)
{
    const QString media = QStringLiteral("/media/") + qEnvironmentVariable("USER");
    if (!mounted.isEmpty())
        return mounted.first();
    if (QFileInfo(media).isDir())
        return media;
    return QDir::homePath();
}

} // namespace

bool holdsCollection(const QString& directory)
{
    // Only this one table is looked for, and a directory of that name does not count.
    return QFileInfo(pathInAnyCase(QDir(directory).filePath(kArticleTable))).isFile();
}

QString lastCollectionFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/vantry/last-collection");
}

std::optional<QByteArray> lastCollection()
{
    QFile file(lastCollectionFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRememberedBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // Takes off just the newline that rememberCollection added, so a directory name that itself
    // ends in one survives.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // A zero byte would end the name early in open(), and a relative name would depend on the
    // working directory.
    if (bytes.isEmpty() || bytes.contains('\0') || !bytes.startsWith('/'))
        return std::nullopt;
    return bytes;
}

void rememberCollection(const QString& directory)
{
    const QString name = lastCollectionFile();
    // QSaveFile does not create missing directories.
    QDir().mkpath(QFileInfo(name).path());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(pathBytes(directory) + '\n');
    // Until this succeeds the earlier memory stays in place, so a broken write cannot leave half a
    // name.
    file.commit();
}

QStringList mountedCollections()
{
    QStringList found;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // The root file system is no disc, even with a collection at its top.
        if (!volume.isValid() || !volume.isReady() || volume.rootPath() == QLatin1String("/"))
            continue;
        if (holdsCollection(volume.rootPath()))
            found << volume.rootPath();
    }
    return found;
}

QString noCollectionFoundText()
{
    return QStringLiteral("Vantry found no collection to open: none beside the program, none where one was opened "
                          "last, and none on a mounted disc.\n\n"
                          "Insert the collection disc, or choose the folder that holds the collection "
                          "(the folder with ARTICLE.DB, AUTHOR.DB and KEYWORD.DB) in the next window. "
                          "From a terminal, vantry DIR opens the collection in DIR.");
}

QString notACollectionText(const QString& directory)
{
    return shownPath(directory)
        + QStringLiteral(" holds no collection: there is no ARTICLE.DB in it.\n\n"
                         "Choose the folder that holds ARTICLE.DB, AUTHOR.DB and KEYWORD.DB, "
                         "for example the top folder of the collection disc.");
}

QString findCollection(const CollectionSources& sources)
{
    if (const std::optional<QByteArray> last = sources.last()) {
        const DirectoryPlace place = reachableDirectory(*last);
        if (place.found() && holdsCollection(place.path))
            return place.path;
    }
    const QStringList mounted = sources.mounted();
    // Two or more discs leave the choice to the user.
    if (mounted.size() == 1) {
        const DirectoryPlace place = reachableDirectory(QFile::encodeName(mounted.first()));
        if (place.found())
            return place.path;
    }
    showInformation(noCollectionFoundText());
    QString start = startOfChoice(mounted);
    for (;;) {
        const QString chosen =
            Dialogs::current().openDirectory(nullptr, QStringLiteral("Open a Vantry collection"), start);
        if (chosen.isEmpty())
            return {};
        const DirectoryPlace place = reachableDirectory(fileNameBytes(chosen));
        if (place.found() && holdsCollection(place.path))
            return place.path;
        showWarning(notACollectionText(chosen));
        start = chosen;
    }
}

} // namespace vantry
