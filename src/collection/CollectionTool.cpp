#include "collection/CollectionTool.h"
#include "collection/CollectionCheck.h"
#include "collection/CsvImport.h"
#include "collection/DemoCollection.h"
#include "collection/DiscImage.h"
#include "collection/QueryCommand.h"
#include "collection/TextCommands.h"
#include "platform/Error.h"

#include <QTextStream>

namespace vantry {
namespace {

const char* const Usage =
    "Usage:\n"
    "  vantry-collection build --articles A.csv --authors B.csv --keywords C.csv DIR\n"
    "      Writes ARTICLE.DB, AUTHOR.DB and KEYWORD.DB into DIR from CSV files.\n"
    "  vantry-collection demo DIR\n"
    "      Writes the demo collection into DIR (tables, settings, PDFs, disks).\n"
    "  vantry-collection query DIR [--type T] [--issue N] [--author-id N] [--keyword K] [--search S]\n"
    "      Prints the statement for the criteria, then the matching articles.\n"
    "  vantry-collection check DIR [--json]\n"
    "      Reads the collection in DIR as the program does and lists what is wrong;\n"
    "      exit status 1 when anything is.\n"
    "  vantry-collection image DIR OUT.iso [--label LABEL]\n"
    "      Writes DIR as an ISO 9660 disc image with Rock Ridge and Joliet names,\n"
    "      without a leftover $$TEMP directory (label KALMORA unless given).\n"
    "  vantry-collection text DIR [--full]\n"
    "      Writes TEXT.DB into DIR, the text of every article's PDF for Find; again\n"
    "      after PDFs changed, reads only those (--full: all).\n"
    "  vantry-collection find DIR TEXT [--limit N]\n"
    "      Prints the articles whose text holds every word of TEXT, best first:\n"
    "      article id, issue, title and snippet, tab-separated.\n";

int build(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString articles, authors, keywords, dir;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& target) {
            if (i + 1 >= args.size())
                throw Error(kind::General, QStringLiteral("%1 needs a file name").arg(a));
            target = args[++i];
        };
        if (a == QLatin1String("--articles"))
            value(articles);
        else if (a == QLatin1String("--authors"))
            value(authors);
        else if (a == QLatin1String("--keywords"))
            value(keywords);
        else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty())
            throw Error(kind::General, QStringLiteral("unexpected argument %1").arg(a));
        else
            dir = a;
    }
    if (articles.isEmpty() || authors.isEmpty() || keywords.isEmpty() || dir.isEmpty()) {
        err << Usage;
        return 2;
    }
    const CollectionData data = importCsvCollection(articles, authors, keywords);
    writeCollection(dir, data);
    out << "Wrote " << data.articles.size() << " articles, " << data.authors.size() << " authors and "
        << data.keywords.size() << " keywords into " << dir << "\n";
    return 0;
}

int image(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString label = QStringLiteral("KALMORA");
    QStringList places;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--label") && i + 1 < args.size())
            label = args[++i];
        else if (args[i].startsWith(QLatin1Char('-')))
            throw Error(kind::General, QStringLiteral("unexpected argument %1").arg(args[i]));
        else
            places.append(args[i]);
    }
    if (places.size() != 2) {
        err << Usage;
        return 2;
    }
    // A disc is final: what the check finds is mended before it is made.
    const CheckFindings findings = checkCollection(places[0]);
    if (!findings.isEmpty())
        err << checkReportText(places[0], findings);
    if (errorCount(findings) > 0) {
        err << "vantry-collection: no image written: the collection check found problems\n";
        return 1;
    }
    const QStringList problems = namesTheImageCannotHold(places[0]);
    if (!problems.isEmpty()) {
        err << "vantry-collection: the image cannot hold these names as they are:\n";
        for (const QString& p : problems)
            err << "  " << p << "\n";
        return 1;
    }
    writeDiscImage(places[0], places[1], label);
    out << "Wrote the image " << places[1] << " of " << places[0] << "\n";
    return 0;
}

} // namespace

int runCollectionTool(const QStringList& arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        (arguments.isEmpty() ? err : out) << Usage;
        return arguments.isEmpty() ? 2 : 0;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    try {
        if (command == QLatin1String("build"))
            return build(rest, out, err);
        if (command == QLatin1String("demo")) {
            if (rest.size() != 1) {
                err << Usage;
                return 2;
            }
            writeDemoCollection(rest.first());
            out << "Demo collection written to " << rest.first() << "\n";
            return 0;
        }
        if (command == QLatin1String("query"))
            return runQueryCommand(rest, out, err);
        if (command == QLatin1String("image"))
            return image(rest, out, err);
        if (command == QLatin1String("check"))
            return runCollectionCheck(rest, out, err);
        if (command == QLatin1String("text"))
            return runTextCommand(rest, out, err);
        if (command == QLatin1String("find"))
            return runFindCommand(rest, out, err);
        err << "vantry-collection: unknown command " << command << "\n" << Usage;
        return 2;
    } catch (const std::exception& e) {
        out.flush();
        err << "vantry-collection: " << kindAndMessageOf(e) << "\n";
        return 1;
    }
}

} // namespace vantry
