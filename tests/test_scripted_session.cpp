// One whole session on the demo collection, as a user would run it: start-up,
// 200 moves, a query, Clear, Source, View of three files, Copy. Fast on its own;
// tools/valgrind-session.sh runs it under Valgrind to find leaks and bad memory use.
#include "FakeDialogs.h"
#include "FakeLauncher.h"
#include "FakeMessageBoxes.h"
#include "widgets/HelpViewer.h"
#include "widgets/SplashWindow.h"
#include "app/Startup.h"
#include "browser/MainWindow.h"
#include "collection/DemoCollection.h"
#include "data/Query.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/ProgramCursor.h"
#include "query/QueryDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vantry;
using namespace vantry::testing;

namespace {

// Polls until a window of type T is visible, then runs f on it (f closes it).
template <class T>
void whenShown(const QString& name, std::function<void(T*)> f)
{
    // The timer has no parent, so it lives until a matching window turns up and the handler
    // disposes of it. A whole polling run needs an event loop, which a modal window opened by a
    // click also supplies.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, f] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<T*>(w); window && window->isVisible() && window->objectName() == name) {
                // Stopped before f runs, because f may wait in an event loop of its own and a
                // running timer would then call it a second time. The timer is still delivering
                // its signal here, so it is deleted later rather than at once.
                timer->stop();
                timer->deleteLater();
                f(window);
                return;
            }
        }
    });
    timer->start();
}

} // namespace

class TestScriptedSession : public QObject {
    Q_OBJECT

private slots:
    void wholeSession()
    {
        // Declared first and so removed last: the window that reads the collection is deleted
        // before this directory goes.
        QTemporaryDir dir;
        writeDemoCollection(dir.path());
        const QString target = dir.filePath("copies");
        QVERIFY(QDir().mkpath(target));
        FakeMessageBoxes boxes;
        FakeDialogs dialogs;
        FakeLauncher launcher;

        StartedProgram started = startProgram(dir.path(), {});
        QVERIFY(!started.failed());
        MainWindow* form = started.mainWindow;
        auto button = [form](const char* name) { return form->findChild<QToolButton*>(name); };
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Taken before any query narrows the list; the check after Clear compares against it.
        const int articles = form->articleQuery()->rowCount();
        QVERIFY(articles > 10);

        // The collection is only known to hold more than 10 rows, so these moves may run into its
        // end. No position is checked afterwards.
        for (int i = 0; i < 150; ++i)
            button("Next")->click();
        for (int i = 0; i < 50; ++i)
            button("Prior")->click();

        // Query by type, then Clear.
        QueryDialog* dialog = started.queryDialog;
        // Queued before the click, since the click returns only after the dialog has been
        // answered. The handler runs from the dialog's own event loop and waits there until the
        // dialog is visible.
        QTimer::singleShot(0, dialog, [dialog] {
            QTRY_VERIFY(dialog->isVisible());
            auto* types = dialog->findChild<QComboBox*>("ArticleType");
            types->setCurrentIndex(types->findText("Article"));
            dialog->findChild<QPushButton*>("OKBtn")->click();
        });
        button("BtnQuery")->click();
        QVERIFY(form->findChild<QLabel*>("StatusLabel")->text().startsWith("Query Match 1/"));
        button("BtnClear")->click();
        // Clear goes back to the first row and to the full count, not to the row shown before the
        // query.
        QCOMPARE(form->findChild<QLabel*>("StatusLabel")->text(), QStringLiteral("Article 1/%1").arg(articles));

        // An article with companion-disk files.
        for (int i = 0; i < articles && form->articleQuery()->fieldText("Directory").isEmpty(); ++i)
            button("Next")->click();
        // The loop also ends when it has tried every row, so this tells a found article from an
        // exhausted list.
        QVERIFY(!form->articleQuery()->fieldText("Directory").isEmpty());

        // Source: View of three files stepped through, then Copy of the same three.
        bool browsed = false;
        dialogs.queueDirectory(target);
        // Armed before BtnSource is clicked: the browser is handled while that click is still
        // running, which is also why capturing locals by reference works.
        whenShown<QDialog>("SelFileForm", [&](QDialog* browser) {
            auto* list = browser->findChild<QListWidget*>("FileListBox1");
            QTRY_VERIFY(list->count() >= 3);
            // NoUpdate moves the current row without touching the selection; the loop then selects
            // rows 0 to 2 itself.
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
            for (int row = 0; row < 3; ++row)
                list->item(row)->setSelected(true);
            whenShown<SourceViewer>("ViewerForm", [](SourceViewer* viewer) {
                for (int i = 0; i < 3; ++i)
                    viewer->findChild<QToolButton*>("NextButton")->click();
                // Three steps through three files may already have closed the viewer, so it is
                // closed only if still visible.
                if (viewer->isVisible())
                    viewer->close();
            });
            browser->findChild<QPushButton*>("BitBtn2")->click();
            // Announced before the click, because the message comes up while the click is being
            // handled.
            boxes.expect(BoxKind::Information, QStringLiteral("3 files copied"));
            browser->findChild<QPushButton*>("BtnCopy")->click();
            browsed = true;
            browser->close();
        });
        button("BtnSource")->click();
        QVERIFY(browsed);
        QCOMPARE(boxes.last().text, QStringLiteral("3 files copied"));
        // The message alone would not prove a copy; the target began as a new, empty directory, so
        // exactly three files must be in it.
        QCOMPARE(QDir(target).entryList(QDir::Files).size(), 3);

        delete form;
        closeVisibleSplashes();
        setApplicationHelpFile(QString(), QString());
        setProgramCursor(CursorSetting::Default);
    }
};

// Written out by hand: the application object is made before the test and destroyed after it, and
// the count of failures becomes the exit code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestScriptedSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_scripted_session.moc"
