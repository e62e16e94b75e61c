/*
 * Builds a made-up magazine archive and writes it out as a complete collection.
 * demoCollectionData() makes authors, articles and keywords in memory from one seeded number
 * sequence, so moving, adding or dropping a draw changes the rows that follow.
 * writeDemoCollection() saves those rows as tables and derives the rest from them: settings file,
 * PDFs grouped by document name, source directories and text index. The PDF groups hold pointers
 * into the article list, which must stay unchanged until they are written. A file or directory
 * that cannot be created raises Error and leaves what was written before it.
 */
#include "collection/DemoCollection.h"
#include "collection/DemoArticleText.h"
#include "collection/TextIndexBuild.h"
#include "core/DocumentName.h"
#include "core/IssueDate.h"
#include "core/SourceDirectoryName.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTextStream>

namespace vantry {
namespace {

// The plan in demoCollectionData() gives each issue 17 rows, so 44 issues make 748 articles.
constexpr int IssueCount = 44;
// Issues 37 to 44 are in the tables and have sources on the disks, but get no PDF; the settings
// file states this limit as LastIssue.
constexpr int LastIssueWithPdfs = 36;

// A small deterministic generator: the same sequence on every platform.
class Dice {
public:
    // The seed must not be 0: shifting and XORing 0 gives 0 again, and each draw would be the
    // same.
    explicit Dice(quint32 seed) : state_(seed) {}
    quint32 next()
    {
        // The state is unsigned, so bits shifted out at the left are simply dropped. Each of the
        // three steps can be undone, which is why a state other than 0 never turns into 0.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // n must be above 0. The remainder is taken unsigned, before the cast, so the result lies in 0
    // to n - 1 even when the draw is beyond the range of int.
    int below(int n) { return int(next() % quint32(n)); }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    quint32 state_;
};

// demoCollectionData() indexes this table with a literal 30 and the last names with a literal 24;
// the lengths and those numbers must change together.
const char* const FirstNames[] = {"Anna", "Bram", "Clara", "Dmitri", "Elena", "Farid", "Greta", "Hugo", "Ines", "Jonas",
                                  "Katja", "Lars", "Mira", "Nils", "Olga", "Pavel", "Quinn", "Rosa", "Sven", "Tomas",
                                  "Ulla", "Victor", "Wanda", "Xaver", "Yara", "Zeno", "Björn", "Chloé", "José", "Åsa"};
const char* const LastNames[] = {"Albrecht", "Brandt", "Castell", "Dorn", "Eklund", "Falk", "Gruber", "Hale",
                                 "Ivers", "Jansen", "Kovač", "Lindqvist", "Moreau", "Novak", "Oyelaran", "Petrov",
                                 "Quist", "Reyes", "Sandoval", "Thorne", "Underhill", "Varga", "Whitcombe", "Young"};
const char* const Roles[] = {"a consultant", "a senior developer", "a database designer", "a trainer",
                             "an independent programmer", "a technical writer", "a tools developer"};
const char* const Places[] = {"Utrecht", "Leeds", "Lyon", "Graz", "Malmö", "Porto", "Brno", "Cork", "Turku"};
// authorBio() reads these as Latin-1 and demoCollectionData() as UTF-8, which agree only while the
// entries stay ASCII.
const char* const Topics[] = {"Grids", "Threads", "Printing", "Data Access", "Components", "Graphics", "Dialogs",
                              "Memory", "Strings", "Streams", "Sockets", "Help Files", "Reports", "Installers",
                              "Debugging", "Menus", "Drag and Drop", "Clipboard", "Fonts", "Timers"};
const char* const Verbs[] = {"Mastering", "Inside", "Taming", "A Closer Look at", "Building Better", "Speeding Up",
                             "Practical", "Rethinking", "Ten Tips for", "Getting Started with"};
const char* const Products[] = {"Report Designer Pro", "GridMaster 3", "Query Toolkit", "Install Builder",
                                "Chart Studio", "Help Author", "Version Keeper"};
const char* const KeywordPool[] = {
    "Grid", "grid", "Threads", "Printing", "printer", "Database", "SQL", "Query", "Index", "Component", "Graphics",
    "Bitmap", "Dialog", "Memory", "String", "Stream", "Socket", "Help", "Report", "Installer", "Debugging", "Menu",
    "Drag and Drop", "Clipboard", "Font", "Timer", "OLE", "Ole", "DLL", "API", "Registry", "INI files", "Exceptions",
    "Objects", "Inheritance", "Messages", "Events", "Forms", "Controls", "Tab Sets", "Memo", "Edit", "Speed Button",
    "Toolbar", "Hints", "Sorting", "Searching", "Lists", "Collections", "Files", "Directories", "Compression",
    "Encryption", "Networking", "Modem", "Serial Port", "Multimedia", "Sound", "Animation", "Icons", "Cursors",
    "Colour", "Printing Preview", "Performance", "Optimisation", "Assembler", "Pointers", "Records", "Arrays",
    "Variants", "Dates", "Times", "Parsing", "Recursion", "Algorithms", "Testing", "Versioning", "Deployment",
    "Éditeur", "Zeta", "alpha", "Beta"};

// The role, place, issue and subject come from the shared dice, while the two optional parts
// depend on the id alone: id 3 gets the calculators, id 4 the web address and id 12 both.
QString authorBio(Dice& dice, const QString& name, int id)
{
    const QString first = name.section(QLatin1Char(' '), 0, 0);
    QString bio = QStringLiteral("%1 is %2 based in %3. ").arg(name, QString::fromUtf8(dice.pick(Roles)), QString::fromUtf8(dice.pick(Places)));
    bio += QStringLiteral("%1 has written for the magazine since issue %2, mostly about %3. ")
               .arg(first)
               .arg(1 + dice.below(20))
               .arg(QString::fromLatin1(dice.pick(Topics)).toLower());
    if (id % 3 == 0)
        bio += QStringLiteral("In spare hours %1 restores old calculators.").arg(first) + QStringLiteral("\r\n");
    const QString mail = QString(first + QLatin1Char('.') + name.section(QLatin1Char(' '), -1)).toLower();
    bio += QStringLiteral("E-mail: %1@example.org").arg(mail);
    if (id % 4 == 0)
        bio += QStringLiteral("\r\nWeb: https://example.org/~%1").arg(first.toLower());
    return bio;
}

struct IssuePlan {
    const char* type;
    int count;
};

} // namespace

CollectionData demoCollectionData()
{
    CollectionData data;
    // One generator serves the authors and then the articles, so a change to the author count or
    // to the draws in authorBio() shifts the articles too.
    Dice dice(20261222);

    const int authorCount = 48;
    for (int id = 1; id <= authorCount; ++id) {
        AuthorRow author;
        author.id = id;
        // 7 shares no factor with 30 and 5 none with 24, so each index walks its whole table, and
        // a pair of names repeats only after 120 ids. The 48 authors therefore have different
        // names; id 1 takes entries 7 and 5.
        author.name = QStringLiteral("%1 %2").arg(QString::fromUtf8(FirstNames[(id * 7) % 30]),
                                                   QString::fromUtf8(LastNames[(id * 5) % 24]));
        author.bio = authorBio(dice, author.name, id);
        data.authors.append(author);
    }

    // The order here is the order of ids and running pages within an issue. In issue 1 the ids 1
    // to 7 are articles, 8 and 9 reviews, 10 to 12 tips, 13 and 14 clinic answers, 15 and 16 disk
    // entries and 17 the letters; issue 2 begins with 18.
    const IssuePlan plan[] = {{"Article", 7}, {"Review", 2}, {"Tip", 3}, {"Clinic", 2}, {"Disk", 2}, {"Misc", 1}};
    qint64 nextId = 1;
    for (int issue = 1; issue <= IssueCount; ++issue) {
        int page = 3;
        for (const IssuePlan& p : plan) {
            const QString type = QString::fromLatin1(p.type);
            for (int k = 0; k < p.count; ++k) {
                ArticleRow a;
                a.id = nextId++;
                a.type = type;
                a.issue = issue;
                // Drawn for each row, even for reviews and letters, which do not use it; drawing
                // it only where needed would change the rows that follow.
                const QString topic = QString::fromUtf8(dice.pick(Topics));
                if (type == QLatin1String("Article")) {
                    // The directory below is the topic in capitals, without spaces and cut to 8
                    // characters: "Data Access" gives DATAACCE. The other types leave the field
                    // empty, which writeDisks() relies on.
                    a.title = QStringLiteral("%1 %2").arg(QString::fromUtf8(dice.pick(Verbs)), topic);
                    a.summary = QStringLiteral("How to get more out of %1 in everyday programs, with a worked example "
                                               "that you can take straight into your own projects. The companion disk "
                                               "holds the full source.")
                                    .arg(topic.toLower());
                    // Every fifth article has no files on the disk.
                    a.directory = (a.id % 5 == 0) ? QString() : topic.toUpper().remove(QLatin1Char(' ')).left(8);
                } else if (type == QLatin1String("Review")) {
                    a.title = QStringLiteral("Review: %1").arg(QString::fromUtf8(dice.pick(Products)));
                    a.summary = QStringLiteral("We put the product through its paces on real projects: what it does "
                                               "well, where it falls short, and whether it is worth the price.");
                } else if (type == QLatin1String("Tip")) {
                    a.title = QStringLiteral("Tip: quicker %1").arg(topic.toLower());
                    a.summary = QStringLiteral("A short trick for %1 sent in by a reader.").arg(topic.toLower());
                } else if (type == QLatin1String("Clinic")) {
                    a.title = QStringLiteral("Clinic: problems with %1").arg(topic.toLower());
                    a.summary = QStringLiteral("Readers' questions about %1 answered.").arg(topic.toLower());
                } else if (type == QLatin1String("Disk")) {
                    a.title = QStringLiteral("%1 utilities (%2)").arg(topic, QStringLiteral("DEMO%1.ZIP").arg(k + 1));
                    a.summary = QStringLiteral("Sample programs and units for %1 from this issue.").arg(topic.toLower());
                } else {
                    a.title = QStringLiteral("Letters and news");
                    a.summary = QStringLiteral("Readers write in; news from the programming world.");
                }
                // Disk entries get a number from 20 to 419 in place of the running page, but still
                // move the running page on below.
                a.page = type == QLatin1String("Disk") ? 20 + dice.below(400) : page;
                // An article takes 4 to 8 pages, any other piece 1 or 2. The first article starts
                // at page 3; if the draw is 2 it takes 6 pages and the next starts at 9.
                page += type == QLatin1String("Article") ? 4 + dice.below(5) : 1 + dice.below(2);
                // Divisibility by 7 is tested first, so id 21 gets three authors, not two; id 9
                // gets two and id 10 one.
                const int authors = 1 + (a.id % 7 == 0 ? 2 : a.id % 3 == 0 ? 1 : 0);
                a.author1 = 1 + dice.below(authorCount);
                // 0 stands for no author, and authorNames() skips it. No number is drawn for an
                // absent author, so the author count also affects the later draws.
                a.author2 = authors >= 2 ? 1 + dice.below(authorCount) : 0;
                a.author3 = authors >= 3 ? 1 + dice.below(authorCount) : 0;
                data.articles.append(a);

                // Makes 2 to 5 draws. A repeat is dropped, not drawn again, so an article can end
                // up with fewer keywords, but has at least one. As the comparison ignores case,
                // "Grid" and "grid" never meet in one article, though both can occur in the
                // collection.
                const int keywordCount = 2 + dice.below(4);
                QStringList used;
                for (int j = 0; j < keywordCount; ++j) {
                    QString keyword = QString::fromUtf8(dice.pick(KeywordPool));
                    if (used.contains(keyword, Qt::CaseInsensitive))
                        continue;
                    used.append(keyword);
                    data.keywords.append({a.id, keyword});
                }
            }
        }
    }
    return data;
}

// The order of the list is the order of preference. A path with a space is quoted so that it stays
// one word in the command, and xdg-open is the fallback without a test that it exists.
QString findPdfViewerCommand()
{
    for (const char* viewer : {"mupdf", "evince", "okular", "qpdfview", "zathura", "atril", "xpdf"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(viewer));
        if (!path.isEmpty())
            return path.contains(QLatin1Char(' ')) ? QLatin1Char('"') + path + QLatin1Char('"') : path;
    }
    return QStringLiteral("xdg-open");
}

namespace {

// Replaces an existing file. It is not opened in text mode, so line ends go out just as the caller
// wrote them, "\n" or "\r\n".
void writeTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(kind::File, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    file.write(text.toUtf8());
}

// mkpath() also makes missing parents and succeeds when the directory is already there, so a
// collection can be written over an older one.
void makeDir(const QString& path)
{
    if (!QDir().mkpath(path))
        throw Error(kind::File, QStringLiteral("Cannot create directory %1").arg(QDir::toNativeSeparators(path)));
}

QString authorNames(const CollectionData& data, const ArticleRow& a)
{
    QStringList names;
    // An id is used as a position, so the authors must be stored in id order from 1 without gaps,
    // as demoCollectionData() appends them. The range test drops 0 and any id beyond the list.
    for (qint64 id : {a.author1, a.author2, a.author3})
        if (id > 0 && id <= data.authors.size())
            names.append(data.authors[int(id - 1)].name);
    return names.join(QStringLiteral(", "));
}

// One printed page: the magazine's header, then each piece with its title, authors and summary.
void writePdf(const QString& path, const QString& heading, const QList<const ArticleRow*>& pieces, const CollectionData& data)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots an inch one painter unit is one point, so the rectangles below are in the same
    // unit as the font sizes.
    pdf.setResolution(72);
    pdf.setTitle(heading);
    pdf.setCreator(QStringLiteral("Vantry demo collection"));
    QPainter p;
    if (!p.begin(&pdf))
        throw Error(kind::File, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    // The body ends at 50 + 742 = 792, the limit for the page breaks below.
    const QRectF page(50, 50, 495, 742);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(10);
    p.setPen(QColor(0x00, 0x70, 0x70));
    font.setPointSize(22);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(page.left(), page.top(), page.width(), 34), Qt::AlignLeft, QStringLiteral("The Kalmora"));
    font.setPointSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(Qt::darkGray);
    p.drawText(QRectF(page.left(), page.top() + 34, page.width(), 18), Qt::AlignLeft, heading);
    p.drawLine(QPointF(page.left(), page.top() + 56), QPointF(page.right(), page.top() + 56));
    // The magazine's header is drawn once, above this position; pages begun later start their text
    // at the top of the body.
    qreal y = page.top() + 70;
    for (const ArticleRow* a : pieces) {
        p.setPen(Qt::black);
        font.setPointSize(15);
        font.setBold(true);
        p.setFont(font);
        // The height of 200 is no limit: boundingRect() returns the space the wrapped text needs,
        // and its bottom edge sets where the next text goes. The byline and the paragraphs are
        // measured in the same way.
        QRectF r = p.boundingRect(QRectF(page.left(), y, page.width(), 200), Qt::TextWordWrap, a->title);
        p.drawText(r, Qt::TextWordWrap, a->title);
        y = r.bottom() + 4;
        font.setPointSize(10);
        font.setBold(false);
        font.setItalic(true);
        p.setFont(font);
        const QString byline = QStringLiteral("Issue %1, %2, page %3 — by %4")
                                   .arg(a->issue).arg(issueMonthYear(a->issue)).arg(a->page).arg(authorNames(data, *a));
        r = p.boundingRect(QRectF(page.left(), y, page.width(), 100), Qt::TextWordWrap, byline);
        p.drawText(r, Qt::TextWordWrap, byline);
        y = r.bottom() + 8;
        font.setItalic(false);
        font.setPointSize(11);
        p.setFont(font);
        QStringList paragraphs = demoArticleParagraphs(*a);
        paragraphs.prepend(a->summary);
        for (const QString& paragraph : paragraphs) {
            r = p.boundingRect(QRectF(page.left(), y, page.width(), 400), Qt::TextWordWrap, paragraph);
            if (r.bottom() > page.bottom()) { // a paragraph that does not fit begins the next page
                pdf.newPage();
                y = page.top();
                r.moveTop(y);
            }
            p.drawText(r, Qt::TextWordWrap, paragraph);
            y = r.bottom() + 8;
        }
        y += 14;
        // Title and byline are placed without a test of their own, so the next piece needs 80
        // units left. A paragraph ending at 700 leaves y at 700 + 8 + 14 = 722, above 712, and
        // starts a page. The last piece is exempt, or the document could end in an empty page.
        if (y > page.bottom() - 80 && a != pieces.last()) {
            pdf.newPage();
            y = page.top();
        }
    }
    p.end();
}

// Gives each file its own multiplier: file 1 of article 7 returns value * 3 + 7. The loop in its
// main() keeps the value below 1000, so with at most three files the int cannot overflow.
QString sourceText(const ArticleRow& a, int file)
{
    QString text;
    QTextStream out(&text);
    out << "/* " << a.title << "\n * The Kalmora, issue " << a.issue << " (" << issueMonthYear(a.issue) << ")\n */\n\n";
    out << "#include <stdio.h>\n\n";
    out << "static int step_" << file << "(int value)\n{\n    /* one step of the example */\n    return value * "
        << (file + 2) << " + " << a.id % 10 << ";\n}\n\n";
    out << "int main(void)\n{\n    int value = 1;\n    for (int i = 0; i < 10; ++i) {\n        value = step_" << file
        << "(value) % 1000;\n        printf(\"%d: %d\\n\", i, value);\n    }\n    return 0;\n}\n";
    return text;
}

void writeDisks(const QString& root, const CollectionData& data)
{
    makeDir(root);
    for (const ArticleRow& a : data.articles) {
        QString dir;
        // Tips and clinic answers have no directory of their own in the row, so their type and
        // issue must be enough to find one. Of the other types only articles carry a directory;
        // the rest keep an empty path and are skipped.
        if (a.type == QLatin1String("Clinic") || a.type == QLatin1String("Tip") || !a.directory.isEmpty())
            dir = sourceDirectoryFor(a.type, qint32(a.issue), a.directory, root);
        if (dir.isEmpty())
            continue;
        makeDir(dir);
        // Tips of one issue share a directory, as do clinic answers, so the id in the name keeps
        // their files apart: tip 10 writes TIP101.C and clinic answer 13 writes ANSWER131.C, while
        // an article writes DEMO1.C to DEMO3.C.
        const QString stem = a.type == QLatin1String("Tip") ? QStringLiteral("TIP%1").arg(a.id)
            : a.type == QLatin1String("Clinic")             ? QStringLiteral("ANSWER%1").arg(a.id)
                                                            : QStringLiteral("DEMO");
        const int files = a.type == QLatin1String("Article") ? 3 : 1;
        for (int f = 1; f <= files; ++f)
            writeTextFile(QDir(dir).filePath(QStringLiteral("%1%2.C").arg(stem).arg(f)), sourceText(a, f));
        if (a.type == QLatin1String("Article"))
            writeTextFile(QDir(dir).filePath(QStringLiteral("README.TXT")),
                          QStringLiteral("Files for \"%1\".\r\nCompile each .C file on its own.\r\n").arg(a.title));
    }
}

} // namespace

void writeDemoCollection(const QString& dir)
{
    makeDir(dir);
    const CollectionData data = demoCollectionData();
    writeCollection(dir, data);

    const QString base = QDir(dir).absolutePath() + QLatin1Char('/');
    const QString pdfDir = base + QStringLiteral("PDF/");
    const QString diskDir = base + QStringLiteral("DISKS/");
    writeTextFile(base + QStringLiteral("vantrycd.ini"),
                  QStringLiteral("; Where this collection's documents and companion disks lie, from this\n"
                                 "; directory: the collection works wherever it is copied or mounted.\n[Vantry]\n"
                                 "Acrobat=%1\nPdfFiles=PDF/\nSourceFiles=DISKS/\nLastIssue=%2\n")
                      .arg(findPdfViewerCommand())
                      .arg(LastIssueWithPdfs));

    makeDir(pdfDir);
    // The rows are grouped by document name, so pieces that share a name land in one PDF, in id
    // order. The pointers stay valid because data is const and outlives the hash.
    QHash<QString, QList<const ArticleRow*>> documents;
    for (const ArticleRow& a : data.articles)
        if (a.issue <= LastIssueWithPdfs)
            documents[documentName(a.type, qint32(a.issue), qint32(a.id))].append(&a);
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        // The heading is taken from the first piece and fits the whole document only because
        // pieces that share a name share issue and type. A group is made by its first append, so
        // it is never empty.
        const ArticleRow* first = it.value().first();
        QString heading = QStringLiteral("Issue %1 — %2").arg(first->issue).arg(issueMonthYear(first->issue));
        if (first->type == QLatin1String("Tip"))
            heading += QStringLiteral(" — Tips and Tricks");
        else if (first->type == QLatin1String("Clinic"))
            heading += QStringLiteral(" — The Clinic");
        writePdf(pdfDir + it.key() + QStringLiteral(".PDF"), heading, it.value(), data);
    }

    writeDisks(diskDir, data);
    // The index covers the text of the PDFs, so they must all be written by now.
    writeTextIndex(dir, true);

    // Stands for what an installer left behind; the image writer leaves such a directory out.
    // Making SETUP also makes its parent, which the log file below needs.
    const QString leftover = base + QStringLiteral("$$TEMP/");
    makeDir(leftover + QStringLiteral("SETUP"));
    writeTextFile(leftover + QStringLiteral("INSTALL.LOG"), QStringLiteral("Installation log\n"));
    writeTextFile(leftover + QStringLiteral("SETUP/_SETUP.1"), QStringLiteral("temporary\n"));
}

} // namespace vantry
