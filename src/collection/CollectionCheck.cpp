/*
 * Checks a collection's index rows against the rules the program relies on, and gathers these and
 * the other checks into one report. One table ties each finding kind to its script name, heading
 * and severity, and its order is the order of the report. A full check reads the tables into an
 * index first, since the row and file checks work from it, then appends the findings of every
 * stage and regroups them by kind. The row checks look at which tables were read, so that one
 * unreadable table does not set off a flood of findings that merely follow from it.
 */
#include "collection/CollectionCheck.h"
#include "collection/FindingText.h"
#include "data/FieldNames.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace vantry {
namespace {

using findingtext::describe;
using findingtext::quoted;

// One row of the table below. The severity defaults to error, so a new kind has to say true
// explicitly to become a warning.
struct KindInfo {
    FindingKind kind;
    const char* name;
    const char* heading;
    bool warning = false;
};

// Every kind needs a row here: the list of all kinds is built from this table, and grouping drops
// findings whose kind is not in that list. Moving a row moves its group in the report. The names
// are meant for scripts, so changing one breaks their callers.
const KindInfo Kinds[] = {
    {FindingKind::Table, "table", "Table files missing, unreadable or lacking fields"},
    {FindingKind::MixedBuild, "mixed-build", "Tables of different builds side by side (the program refuses them)"},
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
    {FindingKind::TextIndex, "text-index", "Text index old, unreadable, lacking articles or older than their PDFs"},
    {FindingKind::LeftoverPart, "leftover-part",
     "Part files and staging directories of interrupted work (the next run of the same command removes them)"},
    {FindingKind::DiscEntry, "disc-entry", "Entries a disc cannot carry as they are (image refuses them)"},
    {FindingKind::OutsidePlace, "outside-place",
     "Warning: settings paths outside the collection (a copy or a disc mounted elsewhere does not find them)", true},
    {FindingKind::LeftoverDirectory, "leftover-directory",
     "Warning: a leftover installation directory (the program removes it at start-up; a disc image leaves it out)", true},
    {FindingKind::DiscLink, "disc-link",
     "Warning: symbolic links (Rock Ridge keeps them; systems that read Joliet do not see them)", true},
};

const KindInfo& infoOf(FindingKind kind)
{
    for (const KindInfo& info : Kinds)
        if (info.kind == kind)
            return info;
    // A kind without a row gets the data of the first one, so it would show up under the name
    // "table" and count as an error.
    return Kinds[0];
}

// Lengths are counted in characters, not in UTF-16 units.
int characterCount(const QString& s) { return int(s.toUcs4().size()); }

// Compares each id with the one before it, not with its row number, so one gap gives one finding.
// Ids 1, 2, 4, 5 report row 3 (id 4 after id 2) and stay silent on row 4, as 5 follows 4. A
// repeated id breaks the run too. An empty list gives no finding.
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
        // Widened to 64 bits so that adding 1 to the largest 32-bit id cannot overflow.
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
    // A set makes each lookup constant time; there are up to three for every article.
    const QSet<std::int32_t> authorIds(index.authorIds.cbegin(), index.authorIds.cend());
    for (const CheckedArticle& a : index.articles) {
        // With AUTHOR unread the set would be empty and every author of every article would be
        // reported as unknown. Ids of zero or less count as no author and are passed over.
        if (index.authorsRead)
            for (int k = 0; k < 3; ++k)
                if (a.authors[k] > 0 && !authorIds.contains(a.authors[k]))
                    findings.append({FindingKind::UnknownAuthor, QStringLiteral("%1: \"Author %2\" is %3, which AUTHOR does not hold")
                                                                     .arg(describe(a))
                                                                     .arg(k + 1)
                                                                     .arg(a.authors[k])});
        // The comparison is exact, so "article" in lower case or an empty type is reported as
        // well.
        if (!articleTypes().contains(a.type))
            findings.append({FindingKind::ArticleType, QStringLiteral("%1: \"Article Type\" is %2").arg(describe(a), quoted(a.type))});
        // The texts are held by reference to the article of this round, which outlives the array,
        // so no string is copied.
        const struct {
            const char* field;
            const QString& text;
            int size;
        } sized[] = {{"Article Type", a.type, kArticleTypeSize}, {"Directory", a.directory, kDirectorySize},
                     {"Title", a.title, kTitleSize}};
        for (const auto& f : sized) {
            const int n = characterCount(f.text);
            // The size itself is still allowed: a title of 64 characters passes and one of 65 is
            // reported.
            if (n > f.size)
                findings.append({FindingKind::FieldTooLong, QStringLiteral("%1: \"%2\" has %3 characters, at most %4: %5")
                                                                .arg(describe(a), QLatin1String(f.field))
                                                                .arg(n)
                                                                .arg(f.size)
                                                                .arg(quoted(f.text))});
        }
    }

    // The sorted map puts the findings in ascending order of id, while the holders of one id keep
    // the order of the index. The pointers stay valid because the index is not changed here.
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

// Checks keyword lengths, which need nothing but the keyword rows, and then looks for keywords
// whose article is missing, which needs the article table as well.
void checkKeywordRows(const CollectionIndex& index, CheckFindings& findings)
{
    // Collects the keywords by missing article, so that each such article makes one finding:
    // keywords A and B of a missing article 7 give "Article ID 7 does not exist but has 2
    // keywords" and both words.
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
    // Without the articles every keyword would look like an orphan.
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

// Goes through the findings once for each kind, which keeps those of one kind in the order they
// were found. Articles thus stay in index order within a group.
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
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // rest of the program.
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

bool isWarning(FindingKind kind) { return infoOf(kind).warning; }

int errorCount(const CheckFindings& findings)
{
    // Two missing PDFs and one outside path count as 2 here, although the list holds three
    // findings.
    return int(std::count_if(findings.cbegin(), findings.cend(), [](const CheckFinding& f) { return !isWarning(f.kind); }));
}

const QStringList& articleTypes()
{
    static const QStringList types = {QStringLiteral("Article"), QStringLiteral("Review"), QStringLiteral("Tip"),
                                      QStringLiteral("Clinic"),  QStringLiteral("Disk"),   QStringLiteral("Misc")};
    return types;
}

// The index may be partly unread: the checks skip comparisons with a table that was not read, so
// this can be called whatever the reading turned up.
CheckFindings checkIndexRows(const CollectionIndex& index)
{
    CheckFindings findings;
    checkAuthorIds(index, findings);
    checkArticleRows(index, findings);
    checkKeywordRows(index, findings);
    return findings;
}

CheckFindings checkCollection(const QString& dir, const ProgressReport& progress)
{
    CollectionIndex index;
    // Reading comes first because it fills the index the next two steps use. Its own findings,
    // such as an unreadable table, start the list and do not stop the later checks.
    CheckFindings findings = readCollectionIndex(dir, index, progress);
    findings += checkIndexRows(index);
    findings += checkCollectionFiles(dir, index, progress);
    findings += checkCollectionPlaces(dir);
    return groupedByKind(findings);
}

} // namespace vantry
