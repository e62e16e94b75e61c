#include "collection/CollectionCheck.h"
#include "core/DocumentName.h"
#include "core/Settings.h"
#include "core/SourceDirectoryName.h"
#include "data/AuthorDirectory.h"
#include "data/Query.h"
#include "data/Statements.h"
#include "data/TableReader.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <map>

namespace vantry {
namespace {

struct KindInfo {
    FindingKind kind;
    const char* name;
    const char* heading;
};

const KindInfo Kinds[] = {
    {FindingKind::Table, "table", "Table files missing, unreadable or lacking fields"},
    {FindingKind::AuthorIds, "author-ids", "AUTHOR ids that do not run 1, 2, 3 … without gaps"},
    {FindingKind::UnknownAuthor, "unknown-author", "Article author ids that are not in AUTHOR"},
    {FindingKind::ArticleType, "article-type", "Article types outside the six"},
    {FindingKind::FieldTooLong, "field-too-long", "Fields longer than their size"},
    {FindingKind::DuplicateArticleId, "duplicate-article-id", "Article IDs held by several articles"},
    {FindingKind::OrphanKeyword, "orphan-keyword", "Keywords of articles that do not exist"},
    {FindingKind::MissingPdf, "missing-pdf", "PDFs that View would open but are missing"},
    {FindingKind::MissingSourceDirectory, "missing-source-directory",
     "Companion-disk directories that Source would open but are missing"},
    {FindingKind::UnreachedPdf, "unreached-pdf", "PDF files that no article's View opens"},
    {FindingKind::UnreachedDirectory, "unreached-directory", "Disk directories that no article's Source opens"},
};

const KindInfo& infoOf(FindingKind kind)
{
    for (const KindInfo& info : Kinds)
        if (info.kind == kind)
            return info;
    return Kinds[0];
}

const QStringList ArticleFields = {
    QStringLiteral("Article ID"), QStringLiteral("Article Type"), QStringLiteral("Directory"),
    QStringLiteral("Title"),      QStringLiteral("Author 1"),     QStringLiteral("Author 2"),
    QStringLiteral("Author 3"),   QStringLiteral("Issue #"),      QStringLiteral("Page Number"),
    QStringLiteral("Summary")};
const QStringList AuthorFields = {QStringLiteral("AUTHOR ID"), QStringLiteral("NAME"),
                                  QStringLiteral("Bio & E-mail address")};
const QStringList KeywordFields = {QStringLiteral("Article ID"), QStringLiteral("Keyword")};

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Lengths are counted in characters, not in UTF-16 units.
int characterCount(const QString& s) { return int(s.toUcs4().size()); }

QString describe(const CheckedArticle& a)
{
    return QStringLiteral("article %1 %2, issue %3").arg(a.id).arg(quoted(a.title)).arg(a.issue);
}

// Tips and clinic answers of an issue share their document and their directory.
QString describeUser(const CheckedArticle& a)
{
    if (a.type == QLatin1String("Tip"))
        return QStringLiteral("the tips of issue %1").arg(a.issue);
    if (a.type == QLatin1String("Clinic"))
        return QStringLiteral("the clinic answers of issue %1").arg(a.issue);
    return describe(a);
}

// Opens `fileName` as the program's table reader does and names the fields it lacks.
bool openTable(TableReader& reader, const QString& dir, const QString& fileName, const QStringList& fields,
               CheckFindings& findings)
{
    reader.setDatabaseDir(dir);
    reader.setTableName(fileName);
    reader.setReadOnly(true);
    try {
        reader.open();
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        return false;
    }
    QStringList missing;
    for (const QString& field : fields)
        if (!reader.hasField(field))
            missing.append(quoted(field));
    if (missing.isEmpty())
        return true;
    findings.append({FindingKind::Table, QStringLiteral("%1 (%2) lacks the field%3 %4")
                                             .arg(fileName, QDir::toNativeSeparators(QDir(dir).filePath(fileName)),
                                                  missing.size() > 1 ? QStringLiteral("s") : QString(),
                                                  missing.join(QStringLiteral(", ")))});
    reader.close();
    return false;
}

void readArticles(const QString& dir, CollectionIndex& index, CheckFindings& findings)
{
    {
        TableReader shape;
        if (!openTable(shape, dir, QStringLiteral("ARTICLE.DB"), ArticleFields, findings))
            return;
    }
    try {
        // The main window's own statement, read row by row as its navigator would.
        Query query;
        query.setDatabaseDir(dir);
        query.setSql(allArticlesStatement());
        query.open();
        while (!query.eof()) {
            CheckedArticle a;
            a.id = query.fieldInt(QStringLiteral("Article ID"));
            a.type = query.fieldText(QStringLiteral("Article Type"));
            a.directory = query.fieldText(QStringLiteral("Directory"));
            a.title = query.fieldText(QStringLiteral("Title"));
            a.authors[0] = query.fieldInt(QStringLiteral("Author 1"));
            a.authors[1] = query.fieldInt(QStringLiteral("Author 2"));
            a.authors[2] = query.fieldInt(QStringLiteral("Author 3"));
            a.issue = query.fieldInt(QStringLiteral("Issue #"));
            index.articles.append(a);
            query.next();
        }
        index.articlesRead = true;
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        index.articles.clear();
    }
}

void readAuthors(const QString& dir, CollectionIndex& index, CheckFindings& findings)
{
    try {
        TableReader reader;
        if (!openTable(reader, dir, QStringLiteral("AUTHOR.DB"), AuthorFields, findings))
            return;
        while (!reader.eof()) {
            index.authorIds.append(reader.fieldInt(QStringLiteral("AUTHOR ID")));
            reader.next();
        }
        reader.close();
        // The program's own loader must get through the table too.
        AuthorList list;
        LoadAuthorDirectory(list, dir);
        index.authorsRead = true;
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        index.authorIds.clear();
    }
}

void readKeywords(const QString& dir, CollectionIndex& index, CheckFindings& findings)
{
    try {
        TableReader reader;
        if (!openTable(reader, dir, QStringLiteral("KEYWORD.DB"), KeywordFields, findings))
            return;
        while (!reader.eof()) {
            index.keywords.append(
                {reader.fieldInt(QStringLiteral("Article ID")), reader.fieldText(QStringLiteral("Keyword"))});
            reader.next();
        }
        index.keywordsRead = true;
    } catch (const std::exception& e) {
        findings.append({FindingKind::Table, messageOf(e)});
        index.keywords.clear();
    }
}

void checkAuthorIds(const CollectionIndex& index, CheckFindings& findings)
{
    // The program takes row k of AUTHOR for author k: each break in the run shifts every later author.
    for (qsizetype i = 0; i < index.authorIds.size(); ++i) {
        const qint64 id = index.authorIds[i];
        if (i == 0) {
            if (id != 1)
                findings.append({FindingKind::AuthorIds,
                                 QStringLiteral("the first row has id %1, not 1: the program takes it for author 1").arg(id)});
            continue;
        }
        const qint64 previous = index.authorIds[i - 1];
        if (id != previous + 1)
            findings.append({FindingKind::AuthorIds, QStringLiteral("row %1 has id %2 after id %3: the program takes it for author %1")
                                                         .arg(i + 1)
                                                         .arg(id)
                                                         .arg(previous)});
    }
}

void checkArticleRows(const CollectionIndex& index, CheckFindings& findings)
{
    const QSet<std::int32_t> authorIds(index.authorIds.cbegin(), index.authorIds.cend());
    for (const CheckedArticle& a : index.articles) {
        if (index.authorsRead)
            for (int k = 0; k < 3; ++k)
                if (a.authors[k] > 0 && !authorIds.contains(a.authors[k]))
                    findings.append({FindingKind::UnknownAuthor, QStringLiteral("%1: \"Author %2\" is %3, which AUTHOR does not hold")
                                                                     .arg(describe(a))
                                                                     .arg(k + 1)
                                                                     .arg(a.authors[k])});
        if (!articleTypes().contains(a.type))
            findings.append({FindingKind::ArticleType, QStringLiteral("%1: \"Article Type\" is %2").arg(describe(a), quoted(a.type))});
        const struct {
            const char* field;
            const QString& text;
            int size;
        } sized[] = {{"Article Type", a.type, kArticleTypeSize}, {"Directory", a.directory, kDirectorySize},
                     {"Title", a.title, kTitleSize}};
        for (const auto& f : sized) {
            const int n = characterCount(f.text);
            if (n > f.size)
                findings.append({FindingKind::FieldTooLong, QStringLiteral("%1: \"%2\" has %3 characters, at most %4: %5")
                                                                .arg(describe(a), QLatin1String(f.field))
                                                                .arg(n)
                                                                .arg(f.size)
                                                                .arg(quoted(f.text))});
        }
    }

    std::map<std::int32_t, QList<const CheckedArticle*>> byId;
    for (const CheckedArticle& a : index.articles)
        byId[a.id].append(&a);
    for (const auto& [id, holders] : byId) {
        if (holders.size() < 2)
            continue;
        QStringList names;
        for (const CheckedArticle* a : holders)
            names.append(QStringLiteral("%1 in issue %2").arg(quoted(a->title)).arg(a->issue));
        findings.append({FindingKind::DuplicateArticleId, QStringLiteral("Article ID %1 is held by %2 articles: %3")
                                                              .arg(id)
                                                              .arg(holders.size())
                                                              .arg(names.join(QStringLiteral(", ")))});
    }
}

void checkKeywordRows(const CollectionIndex& index, CheckFindings& findings)
{
    std::map<std::int32_t, QStringList> orphans;
    for (const CheckedKeyword& k : index.keywords) {
        const int n = characterCount(k.keyword);
        if (n > kKeywordSize)
            findings.append({FindingKind::FieldTooLong, QStringLiteral("keyword %1 of article %2 has %3 characters, at most %4")
                                                            .arg(quoted(k.keyword))
                                                            .arg(k.articleId)
                                                            .arg(n)
                                                            .arg(kKeywordSize)});
    }
    if (!index.articlesRead)
        return;
    QSet<std::int32_t> articleIds;
    for (const CheckedArticle& a : index.articles)
        articleIds.insert(a.id);
    for (const CheckedKeyword& k : index.keywords)
        if (!articleIds.contains(k.articleId))
            orphans[k.articleId].append(quoted(k.keyword));
    for (const auto& [id, words] : orphans)
        findings.append({FindingKind::OrphanKeyword, QStringLiteral("Article ID %1 does not exist but has %2 keyword%3: %4")
                                                         .arg(id)
                                                         .arg(words.size())
                                                         .arg(words.size() > 1 ? QStringLiteral("s") : QString())
                                                         .arg(words.join(QStringLiteral(", ")))});
}

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A setting is a plain prefix: the directory it points into, and the start of the names there.
struct PrefixPlace {
    QDir dir;
    QString namePrefix;
};
PrefixPlace placeOf(const QString& prefix)
{
    const QFileInfo probe(prefix + QLatin1Char('x'));
    return {QDir(probe.absolutePath()), probe.fileName().chopped(1)};
}

void reportUnreached(const QFileInfoList& candidates, const QSet<QString>& reached, const QString& namePrefix,
                     bool wantPdf, CheckFindings& findings)
{
    QHash<QString, QString> reachedByFolded;
    for (const QString& path : reached)
        reachedByFolded.insert(path.toCaseFolded(), path);
    for (const QFileInfo& info : candidates) {
        const QString name = info.fileName();
        if (!name.startsWith(namePrefix, Qt::CaseInsensitive))
            continue;
        if (wantPdf && !name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            continue;
        const QString path = cleanAbsolute(info.filePath());
        if (reached.contains(path))
            continue;
        QString text = QDir::toNativeSeparators(path);
        const QString sameButCase = reachedByFolded.value(path.toCaseFolded());
        if (!sameButCase.isEmpty())
            text += QStringLiteral(" (the program looks for %1: the letter case differs)").arg(QDir::toNativeSeparators(sameButCase));
        findings.append({wantPdf ? FindingKind::UnreachedPdf : FindingKind::UnreachedDirectory, text});
    }
}

void checkDocuments(const CollectionIndex& index, const Settings& values, CheckFindings& findings)
{
    QSet<QString> reached;
    for (const CheckedArticle& a : index.articles) {
        if (a.issue > values.lastIssue)
            continue; // View shows the not-available message instead
        const QString file = documentFileName(values.pdfFiles, a.type, a.issue, a.id);
        const QString path = cleanAbsolute(file);
        if (reached.contains(path))
            continue;
        reached.insert(path);
        if (!QFileInfo(file).isFile())
            findings.append({FindingKind::MissingPdf, QStringLiteral("%1 (View of %2)").arg(file, describeUser(a))});
    }
    const PrefixPlace place = placeOf(values.pdfFiles);
    reportUnreached(place.dir.entryInfoList(QDir::Files, QDir::Name), reached, place.namePrefix, true, findings);
}

void checkSourceDirectories(const CollectionIndex& index, const QString& sourceFiles, CheckFindings& findings)
{
    QSet<QString> reachedIssues;
    QSet<QString> reachedDirs;
    QSet<QString> reported;
    for (const CheckedArticle& a : index.articles) {
        const QString d = sourceDirectoryFor(a.type, a.issue, a.directory, sourceFiles);
        if (d.isEmpty())
            continue;
        const QString path = cleanAbsolute(d);
        reachedDirs.insert(path);
        reachedIssues.insert(QFileInfo(path).absolutePath());
        if (!QFileInfo(d).isDir() && !reported.contains(path)) {
            reported.insert(path);
            findings.append({FindingKind::MissingSourceDirectory, QStringLiteral("%1 (Source of %2)").arg(d, describeUser(a))});
        }
    }
    const PrefixPlace place = placeOf(sourceFiles + QStringLiteral("ISSUE"));
    const QFileInfoList issues = place.dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    reportUnreached(issues, reachedIssues, place.namePrefix, false, findings);
    for (const QFileInfo& issue : issues) {
        if (!reachedIssues.contains(cleanAbsolute(issue.filePath())))
            continue;
        reportUnreached(QDir(issue.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                        reachedDirs, QString(), false, findings);
    }
}

CheckFindings groupedByKind(const CheckFindings& findings)
{
    CheckFindings grouped;
    for (FindingKind kind : allFindingKinds())
        for (const CheckFinding& f : findings)
            if (f.kind == kind)
                grouped.append(f);
    return grouped;
}

} // namespace

const QList<FindingKind>& allFindingKinds()
{
    static const QList<FindingKind> kinds = [] {
        QList<FindingKind> list;
        for (const KindInfo& info : Kinds)
            list.append(info.kind);
        return list;
    }();
    return kinds;
}

QString findingKindName(FindingKind kind) { return QString::fromUtf8(infoOf(kind).name); }

QString findingKindHeading(FindingKind kind) { return QString::fromUtf8(infoOf(kind).heading); }

int countOf(const CheckFindings& findings, FindingKind kind)
{
    return int(std::count_if(findings.cbegin(), findings.cend(), [kind](const CheckFinding& f) { return f.kind == kind; }));
}

const QStringList& articleTypes()
{
    static const QStringList types = {QStringLiteral("Article"), QStringLiteral("Review"), QStringLiteral("Tip"),
                                      QStringLiteral("Clinic"),  QStringLiteral("Disk"),   QStringLiteral("Misc")};
    return types;
}

CheckFindings readCollectionIndex(const QString& dir, CollectionIndex& index)
{
    CheckFindings findings;
    readArticles(dir, index, findings);
    readAuthors(dir, index, findings);
    readKeywords(dir, index, findings);
    return findings;
}

CheckFindings checkIndexRows(const CollectionIndex& index)
{
    CheckFindings findings;
    checkAuthorIds(index, findings);
    checkArticleRows(index, findings);
    checkKeywordRows(index, findings);
    return findings;
}

CheckFindings checkCollectionFiles(const QString& dir, const CollectionIndex& index)
{
    CheckFindings findings;
    if (!settingsFilePresent(dir) || !index.articlesRead)
        return findings;
    const Settings settings = readSettings(dir);
    checkDocuments(index, settings, findings);
    checkSourceDirectories(index, settings.sourceFiles, findings);
    return findings;
}

CheckFindings checkCollection(const QString& dir)
{
    CollectionIndex index;
    CheckFindings findings = readCollectionIndex(dir, index);
    findings += checkIndexRows(index);
    findings += checkCollectionFiles(dir, index);
    return groupedByKind(findings);
}

QString checkReportText(const QString& dir, const CheckFindings& findings)
{
    QString text;
    QTextStream out(&text);
    for (FindingKind kind : allFindingKinds()) {
        const int n = countOf(findings, kind);
        if (n == 0)
            continue;
        out << findingKindHeading(kind) << " (" << n << "):\n";
        for (const CheckFinding& f : findings)
            if (f.kind == kind)
                out << "  " << f.text << "\n";
    }
    const QString where = QDir::toNativeSeparators(dir);
    if (!settingsFilePresent(dir))
        out << "No " << kSettingsFileName << " in " << where << ": the PDFs and companion disks were not checked.\n";
    if (findings.isEmpty())
        out << "No problems in " << where << ".\n";
    else
        out << findings.size() << (findings.size() == 1 ? " problem in " : " problems in ") << where << ".\n";
    return text;
}

QByteArray checkReportJson(const QString& dir, const CheckFindings& findings)
{
    QJsonObject counts;
    for (FindingKind kind : allFindingKinds())
        counts.insert(findingKindName(kind), countOf(findings, kind));
    QJsonArray list;
    for (const CheckFinding& f : findings)
        list.append(QJsonObject{{QStringLiteral("kind"), findingKindName(f.kind)}, {QStringLiteral("text"), f.text}});
    const QJsonObject report{{QStringLiteral("directory"), QDir::toNativeSeparators(dir)},
                             {QStringLiteral("settingsFile"), settingsFilePresent(dir)},
                             {QStringLiteral("clean"), findings.isEmpty()},
                             {QStringLiteral("total"), int(findings.size())},
                             {QStringLiteral("counts"), counts},
                             {QStringLiteral("findings"), list}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

int runCollectionCheck(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString dir;
    bool json = false;
    for (const QString& a : arguments) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            err << "vantry-collection: unexpected argument " << a << "\n";
            dir.clear();
            break;
        } else
            dir = a;
    }
    if (dir.isEmpty()) {
        err << "Usage: vantry-collection check DIR [--json]\n";
        return 2;
    }
    if (!QFileInfo(dir).isDir()) {
        err << "vantry-collection: " << QDir::toNativeSeparators(dir) << " is not a directory\n";
        return 2;
    }
    const CheckFindings findings = checkCollection(dir);
    if (json)
        out << QString::fromUtf8(checkReportJson(dir, findings));
    else
        out << checkReportText(dir, findings);
    out.flush();
    return findings.isEmpty() ? 0 : 1;
}

} // namespace vantry
