/*
 * Prepares what fuzz targets share: a widget application that needs no display, a small collection
 * on disk with the same rows in memory, and conversions of text for input and reports. The rows
 * come from fixed formulas, so a target can work out its expected answer from the memory copy
 * instead of reading the files back. The first call of fixture() writes the directory, and
 * fixtureDigest() makes that call itself.
 */
#include "FuzzFixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Error.h"

namespace vantry::fuzz {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and needs argv for as long as it lives, so these are
    // static.
    static int argc = 1;
    static char name[] = "vantry-fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals are gone before a static
    // application's destructor would run its clean-up routines.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

namespace {

CollectionData fixtureData()
{
    CollectionData d;
    const QStringList types{"Article", "Review", "Tip", "Clinic", "Disk", "Misc"};
    for (int i = 1; i <= 12; ++i) {
        ArticleRow a;
        a.id = i * 10;
        a.type = types[i % types.size()];
        a.title = QStringLiteral("Title %1").arg(i);
        a.author1 = (i % 4) + 1;
        // Article 90 names author 2 as both first and second author; author 5 is named by no
        // article.
        a.author2 = i % 3 == 0 ? 2 : 0;
        a.author3 = i % 5 == 0 ? 4 : -1;
        a.issue = (i % 4) + 1;
        a.page = 100 - i;
        a.summary = QStringLiteral("Summary of %1").arg(i);
        d.articles.append(a);
    }
    for (int i = 1; i <= 5; ++i)
        d.authors.append({i, QStringLiteral("Author %1").arg(i), QStringLiteral("Bio %1.").arg(i)});
    const QStringList keywords{
        "Grid",       "GRIDS",       "grid lines", "Delphi",    "Pascal",     "100% pure", "under_score",
        "it's",       "say \"hi\"",  "back\\slash", " padded ", "Straße",     "STRASSE",   "Ärger",
        "ärger",      "Σίσυφος",     "ΣΊΣΥΦΟΣ",    "İstanbul",  "ǅemal",      "",          "%",
        "_",          "a%b_c",       "x",          "X",         "Ωmega",      "日本語",    "tab\there"};
    for (int i = 0; i < keywords.size(); ++i) {
        // Some articles get several keywords, some none.
        const int article = ((i * 7) % 11 + 1) * 10;
        d.keywords.append({article, keywords[i]});
        // At i = 0 both formulas give article 10, so "Grid" stands there twice. The first formula
        // reaches 10 to 110, the second 10, 40, 70 and 100, which leaves article 120 without a
        // keyword.
        if (i % 3 == 0)
            d.keywords.append({((i * 5) % 12 + 1) * 10, keywords[i]});
    }
    return d;
}

} // namespace

const Fixture& fixture()
{
    // Static and outside the lambda, because QTemporaryDir removes its directory when it is
    // destroyed.
    static QTemporaryDir dir;
    static Fixture made = [] {
        if (!dir.isValid()) {
            std::fprintf(stderr, "cannot create the fixture directory\n");
            std::abort();
        }
        Fixture f;
        f.dir = QDir(dir.path()).absolutePath() + QDir::separator();
        f.data = fixtureData();
        try {
            writeCollection(f.dir, f.data);
        } catch (const Error& e) {
            std::fprintf(stderr, "cannot write the fixture: %s\n", e.what());
            std::abort();
        }
        return f;
    }();
    return made;
}

QByteArray fixtureDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDir dir(fixture().dir);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QString& name : names) {
        hash.addData(name.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        QFile file(dir.filePath(name));
        // A directory, or a file that does not open, adds only its name.
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result().toHex();
}

QString textOf(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

QByteArray shown(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}

} // namespace vantry::fuzz
