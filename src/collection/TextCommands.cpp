#include "collection/TextCommands.h"
#include "data/Connection.h"
#include "fulltext/TextIndex.h"
#include "collection/TextIndexBuild.h"
#include "fulltext/TextSearch.h"
#include "platform/Error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace vantry {
namespace {

void listProblems(QTextStream& out, const char* heading, const QStringList& items)
{
    if (items.isEmpty())
        return;
    out << heading << " (" << items.size() << "):\n";
    for (const QString& item : items)
        out << "  " << item << "\n";
}

QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line.simplified();
}

} // namespace

int runTextCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString dir;
    bool full = false;
    for (const QString& a : arguments) {
        if (a == QLatin1String("--full"))
            full = true;
        else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            err << "Usage: vantry-collection text DIR [--full]\n";
            return 2;
        } else
            dir = a;
    }
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        err << "Usage: vantry-collection text DIR [--full]\n";
        return 2;
    }
    // Progress only on a terminal: a log or a pipe gets the summary alone.
    const bool terminal = isatty(fileno(stderr)) != 0;
    QElapsedTimer clock;
    clock.start();
    const TextIndexReport report = writeTextIndex(dir, full, [&](int at, int count, const TextDocument& document) {
        if (!terminal)
            return;
        err << "\r\033[K" << "Reading " << at << "/" << count << ": " << document.name << ".PDF";
        err.flush();
    });
    if (terminal)
        err << "\r\033[K";
    err.flush();
    const double seconds = clock.elapsed() / 1000.0;
    listProblems(out, "Missing PDFs, their articles have no text", report.missing);
    listProblems(out, "PDFs that cannot be read, their articles have no text", report.unreadable);
    listProblems(out, "PDFs without text (scanned pages?)", report.textless);
    out << "Wrote " << QDir::toNativeSeparators(QDir(dir).filePath(kTextIndexFileName)) << ": " << report.articles
        << " articles from " << report.documents << " documents";
    if (report.incremental)
        out << " (updated: " << report.documentsRead << (report.documentsRead == 1 ? " document" : " documents") << " read again, the others kept)";
    else
        out << " (built anew: " << report.documentsRead << (report.documentsRead == 1 ? " document" : " documents") << " read)";
    out << ", " << report.pagesRead << " pages in " << QString::number(seconds, 'f', 1) << " s.\n";
    return 0;
}

int runFindCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList plain;
    int limit = INT_MAX;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--limit") && i + 1 < arguments.size()) {
            bool ok = false;
            limit = arguments[++i].toInt(&ok);
            if (!ok || limit < 0) {
                err << "vantry-collection: --limit needs a number\n";
                return 2;
            }
        } else {
            plain.append(arguments[i]);
        }
    }
    if (plain.size() != 2 || !QFileInfo(plain[0]).isDir()) {
        err << "Usage: vantry-collection find DIR TEXT [--limit N]\n";
        return 2;
    }
    const QString& dir = plain[0];
    if (textIndexFile(dir).isEmpty()) {
        err << "vantry-collection: no " << kTextIndexFileName << " in " << QDir::toNativeSeparators(dir)
            << " (vantry-collection text DIR makes it)\n";
        return 1;
    }
    const std::unique_ptr<Connection> connection = Connection::ownFor(dir);
    const TextMatches matches = searchArticleText(*connection, plain[1], limit);
    for (const TextMatch& m : matches.first)
        out << m.articleId << '\t' << m.issue << '\t' << oneLine(m.title) << '\t' << oneLine(snippetPlain(m.snippet)) << '\n';
    return 0;
}

} // namespace vantry
