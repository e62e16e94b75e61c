// The windows as the system's fonts lay them out: no caption cut or covered, no
// caption moving with the data, no maximise button on a window of fixed size.
#include "FakeMessageBoxes.h"
#include "RunningProgram.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "query/QueryDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Builds the smallest collection the tests need: one article whose author1 of 1 matches the id of
// the only author. Its directory, COMPONEN, is the text the first test expects to read back and
// measures.
CollectionData collection()
{
    CollectionData d;
    d.authors = {{1, "Ann Archer", "Ann writes."}};
    ArticleRow r;
    r.id = 1;
    r.type = QStringLiteral("Article");
    r.title = QStringLiteral("Title");
    r.issue = 1;
    r.page = 2;
    r.author1 = 1;
    r.directory = QStringLiteral("COMPONEN");
    d.articles = {r};
    return d;
}

// Every caption of the window's labels, buttons and check boxes fits the control.
void checkCaptionsFit(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // An empty label has nothing to cut, a wrapped one may spread over several lines, and one
        // with a pixmap shows no text, so a single-line width says nothing about them.
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            continue;
        // A failed check returns from this helper only: the test is marked as failed, but its
        // caller carries on.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName() + ": " + label->text()));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        // The size hint counts the frame, padding or check indicator as well as the text, so it is
        // a stricter measure than the text's width alone.
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QStringLiteral("%1: %2 needs %3, has %4")
                                .arg(button->objectName(), button->text())
                                .arg(button->sizeHint().width())
                                .arg(button->width())));
    }
}

void checkNoMaximise(QWidget* window)
{
    // Only the hints named count: without CustomizeWindowHint the window manager adds its own.
    QVERIFY2(window->windowFlags().testFlag(Qt::CustomizeWindowHint), qPrintable(window->objectName()));
    QVERIFY2(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), qPrintable(window->objectName()));
}

} // namespace

// Each slot writes its own collection to a temporary directory, so the slots share no state and
// can run in any order.
class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void hiddenFieldsKeepClearOfTheirCaptions()
    {
        // Declared before the program, so it is destroyed after it; the same order keeps the
        // temporary directory in place until the program is gone.
        FakeMessageBoxes boxes;
        QTemporaryDir dir;
        writeCollection(dir.path(), collection());
        RunningProgram p;
        p.start(dir.path(), {QStringLiteral("$QWKZ")});
        const QRect caption = p.child<QLabel>("Label2")->geometry();
        const QRect directory = p.child<QLabel>("ArticleDirtext")->geometry();
        const QRect idCaption = p.child<QLabel>("Label1")->geometry();
        const QRect id = p.child<QLabel>("ArticleIDtext")->geometry();
        QCOMPARE(p.child<QLabel>("ArticleDirtext")->text(), QStringLiteral("COMPONEN"));
        // QRect::right() is left + width - 1, the last column inside. A caption at 10 with width
        // 50 ends at 59, so a field starting at 60 passes and one at 59 fails.
        QVERIFY2(caption.right() < directory.left(), "the directory covers its caption");
        QVERIFY2(directory.right() < idCaption.left(), "the directory covers the id's caption");
        QVERIFY2(idCaption.right() < id.left(), "the id covers its caption");
        QVERIFY(p.child<QLabel>("ArticleDirtext")->fontMetrics().horizontalAdvance(QStringLiteral("COMPONEN"))
                <= directory.width());
        checkCaptionsFit(p.started.mainWindow);
    }

    void pageNumberCaptionKeepsItsPlace()
    {
        FakeMessageBoxes boxes;
        QTemporaryDir loaded, empty;
        writeCollection(loaded.path(), collection());
        writeCollection(empty.path(), collection());
        QVERIFY(QFile::remove(empty.path() + "/AUTHOR.DB")); // start-up stops before the first refresh
        RunningProgram withArticle;
        withArticle.start(loaded.path());
        // Copied by value, so the rectangle stays usable after stop().
        const QRect shown = withArticle.child<QLabel>("LabelPageNumber")->geometry();
        withArticle.stop();
        // Registered before start(), because the box comes up during start-up.
        boxes.expect(BoxKind::Stop);
        RunningProgram withoutArticle;
        withoutArticle.start(empty.path());
        QCOMPARE(withoutArticle.child<QLabel>("LabelPageNumber")->text(), QStringLiteral("Page Number:"));
        // Compares position and size together, so the label must neither move nor resize when no
        // article is loaded.
        QCOMPARE(withoutArticle.child<QLabel>("LabelPageNumber")->geometry(), shown);
        QCOMPARE(shown.right(), withoutArticle.child<QWidget>("EditPageNumber")->geometry().right());
    }

    void windowsOfFixedSizeOfferNoMaximise()
    {
        FakeMessageBoxes boxes;
        QTemporaryDir dir;
        writeCollection(dir.path(), collection());
        RunningProgram p;
        p.start(dir.path());
        checkNoMaximise(p.started.mainWindow);
        checkNoMaximise(p.started.queryDialog);
        checkCaptionsFit(p.started.queryDialog);
        SourceViewer viewer;
        // The browser is given the viewer's address, so the viewer is declared first and outlives
        // it.
        DiskFileBrowser browser(&viewer);
        checkNoMaximise(&browser);
        checkCaptionsFit(&browser);
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
