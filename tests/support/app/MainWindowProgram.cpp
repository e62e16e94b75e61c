/*
 * Writes a small collection into a temporary directory and drives the query dialog of the program
 * that is later started on it. Construction only prepares files and arguments; the test calls
 * start() itself and can still change the directory before that. The dialog helpers are meant to
 * be combined: a fill function passed to answerQueryDialog() typically sets criteria and ends by
 * pressing OK.
 */
#include "MainWindowProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vantry::testing {

CollectionData smallCollection()
{
    CollectionData d;
    d.authors = {{1, "Ann Archer", "Ann writes. She lives in Leeds."},
                 {2, "Bo Brand", "Bo designs databases."},
                 {3, "Cy Cole", "Cy tests."},
                 {4, "Di Dunn", ""},
                 {5, "Ed Eve", "Ed."}};
    auto article = [](qint64 id, const char* type, qint64 issue, qint64 page, qint64 a1, qint64 a2, qint64 a3) {
        ArticleRow r;
        r.id = id;
        r.type = QString::fromLatin1(type);
        r.title = QStringLiteral("Title %1").arg(id);
        r.issue = issue;
        r.page = page;
        r.author1 = a1;
        r.author2 = a2;
        r.author3 = a3;
        r.summary = QStringLiteral("Summary %1").arg(id);
        return r;
    };
    // Article 3 leaves the first author slot at 0 and fills the second, so code that stops at an
    // empty first slot would miss Ed Eve.
    d.articles = {article(1, "Article", 1, 2, 1, 2, 3), article(2, "Disk", 1, 40, 2, 0, 0), article(3, "Tip", 1, 50, 0, 5, 0),
                  article(4, "Tip", 2, 3, 4, 0, 0),     article(5, "Review", 2, 9, 5, 1, 0), article(6, "Clinic", 3, 1, 1, 0, 0)};
    d.keywords = {{1, "Zeta"}, {1, "alpha"}, {1, "Beta"}, {4, "Grid"}, {6, "grid"}};
    return d;
}

MainWindowProgram::MainWindowProgram(const CollectionData& data, const QStringList& arguments, bool settings)
{
    writeCollection(dir.path(), data);
    if (settings) {
        QFile ini(dir.filePath("vantrycd.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Vantry]\nLastIssue=2\n");
    }
    prepared = arguments;
}

void answerQueryDialog(QueryDialog* dialog, const std::function<void(QueryDialog*)>& fill)
{
    // Queued rather than run, so this must be called before the dialog opens; the timer then fires
    // inside the dialog's own event loop. If the dialog never shows, QTRY_VERIFY returns from the
    // lambda and fill is skipped.
    QTimer::singleShot(0, dialog, [dialog, fill] {
        QTRY_VERIFY(dialog->isVisible());
        fill(dialog);
    });
}

void chooseType(QueryDialog* dialog, const QString& type)
{
    auto* list = dialog->findChild<QComboBox*>("ArticleType");
    list->setCurrentIndex(list->findText(type));
    dialog->findChild<QCheckBox*>("CheckArticleType")->setChecked(true);
}

void pressOk(QueryDialog* dialog) { dialog->findChild<QPushButton*>("OKBtn")->click(); }


} // namespace vantry::testing
