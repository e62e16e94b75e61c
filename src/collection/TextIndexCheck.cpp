/*
 * Compares what the text index holds with the PDFs in the collection directory and returns the
 * differences as readable findings. The index is first read whole into a hash by article id; then
 * the documents from articleDocuments are walked and looked up in that hash. Ids met on the way
 * are remembered, so that what the index holds beyond them can be counted at the end. An index
 * that cannot be read ends the check early.
 */
#include "fulltext/XapianIndex.h" // first: see there
#include "collection/TextIndexCheck.h"
#include "collection/TextIndexBuild.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace vantry {

QStringList textIndexProblems(const QString& dir)
{
    QStringList problems;
    if (const QString old = oldTextIndexFile(dir); !old.isEmpty())
        problems.append(QStringLiteral("%1 (%2) is the text index of an older version, which this one does not read: %3")
                            .arg(kOldTextIndexFileName, QDir::toNativeSeparators(old), kRebuildTextIndex));
    // No index file is not a finding in itself; a finding about the old index is still returned.
    const QString file = textIndexFile(dir);
    if (file.isEmpty())
        return problems;
    const QString where = QStringLiteral("%1 (%2)").arg(kTextIndexFileName, QDir::toNativeSeparators(file));
    struct Entry {
        QString document;
        QString stamp;
    };
    QHash<qint32, Entry> entries;
    try {
        // Read as the program reads it.
        const Xapian::Database db = openTextIndex(file);
        for (auto it = db.postlist_begin({}); it != db.postlist_end({}); ++it) {
            const Xapian::Document document = db.get_document(*it);
            // The Xapian document id is taken as the article id, which is what the lookups below
            // rely on.
            entries.insert(qint32(*it), {fromUtf8(document.get_value(textindex::Document)),
                                         fromUtf8(document.get_value(textindex::Stamp))});
        }
    } catch (const Error& e) {
        // Stops here: with entries empty or half filled, the comparison would report articles as
        // lacking that may well be indexed.
        return problems << e.message();
    } catch (const Xapian::Error&) {
        return problems << QStringLiteral("%1 is damaged: %2").arg(where, kRebuildTextIndex);
    }

    QSet<qint32> covered;
    for (const TextDocument& document : articleDocuments(dir)) {
        // Runs before the test for the PDF, so an indexed article whose PDF is missing is not
        // counted as a stray below.
        for (qint32 id : document.articleIds)
            covered.insert(id);
        if (!QFileInfo(document.fileName).isFile())
            continue; // a missing PDF is a finding of its own
        const QString pdf = QDir::toNativeSeparators(document.fileName);
        QStringList lacking;
        bool changed = false;
        const QString stamp = documentStamp(document.fileName);
        for (qint32 id : document.articleIds) {
            const auto entry = entries.constFind(id);
            if (entry == entries.cend())
                lacking.append(QString::number(id));
            else if (entry->document != document.name || entry->stamp != stamp)
                changed = true;
        }
        // One finding a document at most: missing articles take precedence over a changed PDF.
        if (!lacking.isEmpty())
            problems.append(QStringLiteral("%1 lacks the text of %2 (article%3 %4)")
                                .arg(where, pdf, lacking.size() > 1 ? QStringLiteral("s") : QString(),
                                     lacking.join(QStringLiteral(", "))));
        else if (changed)
            problems.append(QStringLiteral("%1 is older than %2: the PDF changed after its text was taken").arg(where, pdf));
    }
    int strays = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        strays += covered.contains(it.key()) ? 0 : 1;
    if (strays > 0)
        problems.append(QStringLiteral("%1 holds the text of %2 article%3 without a document in this edition")
                            .arg(where)
                            .arg(strays)
                            .arg(strays > 1 ? QStringLiteral("s") : QString()));
    return problems;
}

} // namespace vantry
