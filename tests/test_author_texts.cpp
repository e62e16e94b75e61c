// Awkward names and biographies show as the table holds them: in the author
// tabs, the name box, the biography box and the query dialog's author list.
#include "BadCaseTable.h"
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "query/QueryDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

namespace {

// What the window should show for one author, as opposed to the raw values in AwkwardAuthors.
struct Shown {
    QString name;
    QString biography;
};

// Ids 1 to 6; the first article has authors 1 to 3, the second 4 to 6.
const QList<QVariantList> AwkwardAuthors = {
    {1, QStringLiteral("Zoë Ørsted-Łukasz"), QStringLiteral("Schreibt über Öl. Lebt in Kiel.")},
    {2, QByteArray("Bad \xff name"), QVariant()},
    {3, QString(70, QLatin1Char('W')) + QLatin1Char('9'), QStringLiteral("replaced by a blob below")},
    {4, QVariant(), 42},
    {5, 1234, QByteArray("Line one\r\nLine two")},
    {6, QStringLiteral("  Spaced  "), QStringLiteral("   Leading blanks.   ")},
};

// In the order of AwkwardAuthors, so the author with id n is at n - 1. A byte that is not valid
// UTF-8 shows as U+FFFD, NULL as empty text and a number as its digits. The LF of a CR LF pair is
// a line of its own, hence the empty line in the fifth biography.
const QList<Shown> Expected = {
    {QStringLiteral("Zoë Ørsted-Łukasz"), QStringLiteral("Schreibt über Öl.\nLebt in Kiel.")},
    {QStringLiteral("Bad \uFFFD name"), QString()},
    {QString(70, QLatin1Char('W')) + QLatin1Char('9'), QStringLiteral("One.\nTwo")},
    {QString(), QStringLiteral("42")},
    {QStringLiteral("1234"), QStringLiteral("Line one\n\nLine two")},
    {QStringLiteral("  Spaced  "), QStringLiteral("Leading blanks.\n")},
};

struct Program : RunningProgram {
    Program()
    {
        // The slash at the end matters, as file names are appended to path directly.
        path = QDir(dir.path()).absolutePath() + QLatin1Char('/');
        // A complete collection comes first; the two tables written after it then take the place
        // of its authors and articles.
        writeGood(path);
        // The statement at the end turns the third biography into a blob, whose text must show
        // like any other.
        writeRawTable(path + QStringLiteral("AUTHOR.DB"), AuthorSchema, AwkwardAuthors,
                      {R"(UPDATE AUTHOR SET "Bio & E-mail address" = X'4F6E652E2054776F' WHERE "AUTHOR ID" = 3)"});
        writeRawTable(path + QStringLiteral("ARTICLE.DB"), ArticleSchema,
                      {article(1, "Article", 1, 1, 1, 2, 3), article(2, "Article", 1, 2, 4, 5, 6)}, {ArticleIndex});
    }
    // Members are destroyed after this body has run, so the program stops while its directory
    // still exists.
    ~Program() { stop(); }

    QTemporaryDir dir;
    QString path;
};

// Clicks the middle of the tab as a user would, so the window reacts as it does to a real change
// of tab.
void clickTab(QTabBar* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

} // namespace

class AuthorTextsTest : public QObject {
    Q_OBJECT
private slots:
    void tabsAndBoxesShowTheStoredTexts()
    {
        // Set up before the program starts, so that a message box shown during the start is
        // counted too.
        FakeMessageBoxes boxes;
        Program p;
        p.start(p.path);
        QVERIFY(!p.started.failed());
        auto* tabs = p.child<QTabBar>("TabSetAuthor");
        for (int article = 0; article < 2; ++article) {
            if (article == 1)
                p.child<QToolButton>("Next")->click();
            QCOMPARE(tabs->count(), 3);
            // Tab 0 comes last, so its click is a real change from tab 2 and not one on a tab that
            // may already be current.
            for (int tab : {1, 2, 0}) {
                // Three authors for each article: tab 2 of the second article is 1 * 3 + 2 = 5,
                // the author with id 6.
                const Shown& expected = Expected[article * 3 + tab];
                QCOMPARE(tabs->tabText(tab), expected.name);
                clickTab(tabs, tab);
                QCOMPARE(p.child<QLineEdit>("EditAuthorName")->text(), expected.name);
                QCOMPARE(p.child<QPlainTextEdit>("MemoBioEmail")->toPlainText(), expected.biography);
            }
        }
        QCOMPARE(boxes.count(), 0);
    }

    // In the order of the names padded to 64 characters, then the id, without regard to case.
    void queryDialogListsEveryNameWhole()
    {
        FakeMessageBoxes boxes;
        Program p;
        p.start(p.path);
        QStringList texts;
        QList<qint64> ids;
        // The texts and ids are copied while the dialog is open; the checks follow after it has
        // closed.
        runQuery(p, [&](QueryDialog* dialog) {
            auto* names = dialog->findChild<QComboBox*>(QStringLiteral("AuthorName"));
            for (int i = 0; i < names->count(); ++i) {
                texts << names->itemText(i);
                ids << names->itemData(i, Qt::UserRole).toLongLong();
            }
        });
        // Author 4 has no name and sorts as blanks, before the two leading blanks of author 6. The
        // digits of 1234 come next, and then Bad, the row of W and Zoë.
        QCOMPARE(ids, (QList<qint64>{4, 6, 5, 2, 3, 1}));
        QStringList expected;
        for (qint64 id : ids)
            expected << Expected[id - 1].name;
        QCOMPARE(texts, expected);
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(AuthorTextsTest)
#include "test_author_texts.moc"
