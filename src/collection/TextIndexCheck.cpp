#include "collection/TextIndexCheck.h"
#include "data/Connection.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextTerms.h"
#include "collection/TextIndexBuild.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace vantry {

QStringList textIndexProblems(const QString& dir)
{
    const QString file = textIndexFile(dir);
    if (file.isEmpty())
        return {};
    const QString where = QStringLiteral("%1 (%2)").arg(kTextIndexFileName, QDir::toNativeSeparators(file));
    struct Row {
        QString document;
        QString stamp;
    };
    QHash<qint32, Row> rows;
    try {
        // Read as the program reads it: its own read-only connection.
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        Statement stmt = connection->prepare(QStringLiteral("SELECT rowid, \"Document\", \"Stamp\" FROM TEXT"));
        while (stmt.step(where))
            rows.insert(qint32(stmt.integer(0)), {stmt.text(1), stmt.text(2)});
    } catch (const std::exception& e) {
        return {messageOf(e)};
    }

    QStringList problems;
    QSet<qint32> covered;
    for (const TextDocument& document : articleDocuments(dir)) {
        for (qint32 id : document.articleIds)
            covered.insert(id);
        if (!QFileInfo(document.fileName).isFile())
            continue; // a missing PDF is a finding of its own
        const QString pdf = QDir::toNativeSeparators(document.fileName);
        QStringList lacking;
        bool changed = false;
        const QString stamp = documentStamp(document.fileName);
        for (qint32 id : document.articleIds) {
            const auto row = rows.constFind(id);
            if (row == rows.cend())
                lacking.append(QString::number(id));
            else if (row->document != document.name || row->stamp != stamp)
                changed = true;
        }
        if (!lacking.isEmpty())
            problems.append(QStringLiteral("%1 lacks the text of %2 (article%3 %4)")
                                .arg(where, pdf, lacking.size() > 1 ? QStringLiteral("s") : QString(),
                                     lacking.join(QStringLiteral(", "))));
        else if (changed)
            problems.append(QStringLiteral("%1 is older than %2: the PDF changed after its text was taken").arg(where, pdf));
    }
    int strays = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        strays += covered.contains(it.key()) ? 0 : 1;
    if (strays > 0)
        problems.append(QStringLiteral("%1 holds the text of %2 article%3 without a document in this edition")
                            .arg(where)
                            .arg(strays)
                            .arg(strays > 1 ? QStringLiteral("s") : QString()));
    return problems;
}

QString textTermsNote(const QString& dir)
{
    const QString file = textIndexFile(dir);
    if (file.isEmpty())
        return {};
    const QString where = QStringLiteral("%1 (%2)").arg(kTextIndexFileName, QDir::toNativeSeparators(file));
    try {
        const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
        Statement probe = connection->prepare(QStringLiteral("SELECT rowid FROM TEXT LIMIT 1"));
        probe.step(where);
        switch (termListState(*connection)) {
        case TermListState::Sound: return {};
        case TermListState::Missing:
            return QStringLiteral("%1 has no list of its terms (an older vantry-collection wrote it)").arg(where);
        case TermListState::Stale:
            return QStringLiteral("%1 has a list of terms that does not belong to its index (changed after it, or damaged)")
                .arg(where);
        }
    } catch (const std::exception&) {
        // An unreadable TEXT.DB is a finding of its own.
    }
    return {};
}

} // namespace vantry
