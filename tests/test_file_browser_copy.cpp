// The disk-file browser's Copy: the directory choice, replacing, cancelling, failing.
#include "FakeHelpViewer.h"
#include "FileBrowserFixture.h"
#include "TestFiles.h"
#include "widgets/ProgramCursor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace vantry;
using namespace vantry::testing;

// Presses the file browser's Copy button and checks what reaches the disk and which message boxes
// appear. Each test selects rows, prepares the directory choice and any box to come, and only then
// clicks, because these are asked for while the click is still running. The first test works the
// real directory dialog; the others take a directory queued on dialogs_. init() and cleanup() run
// around every test, and cancelledCopyDoesNothing() relies on a root that holds nothing but
// ISSUE07.
class TestFileBrowserCopy : public FileBrowserFixture {
    Q_OBJECT

private slots:
    void init() { setUpBrowser(); }
    void cleanup() { tearDownBrowser(); }

    void copiesIntoANewDirectoryAfterYes()
    {
        Dialogs::install(nullptr); // the real directory choice
        FakeHelpViewer help;
        const QString target = root_.path() + "/copies/new";
        QString caption, startDirectory;
        // Noted in the callback and checked after the click: a failing QVERIFY in a lambda leaves
        // the lambda alone, not the test.
        bool stayedAfterNo = false, hasHelp = false;
        whenVisible([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                    [&](QWidget* w) {
                        auto* dialog = static_cast<QFileDialog*>(w);
                        // If the check of the choose button fails, the lambda returns early;
                        // without this guard the modal dialog would stay open and hold up the
                        // click on BtnCopy.
                        auto closeAnyway = qScopeGuard([dialog] { dialog->reject(); });
                        caption = dialog->windowTitle();
                        startDirectory = dialog->directory().absolutePath();
                        if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
                            if (QPushButton* b = buttons->button(QDialogButtonBox::Help)) {
                                hasHelp = true;
                                b->click();
                            }
                        }
                        // Entered, then chosen with the dialog's button, as a person does.
                        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
                        QPushButton* choose = dialog->findChild<QPushButton*>("chooseButton");
                        QVERIFY(choose && choose->isEnabled());
                        boxes_->queueAnswer(BoxAnswer::No);
                        QTest::mouseClick(choose, Qt::LeftButton);
                        // After No the user can still pick another directory, and nothing has been
                        // created yet.
                        stayedAfterNo = dialog->isVisible() && !QFileInfo::exists(target);
                        boxes_->queueAnswer(BoxAnswer::Yes);
                        QTest::mouseClick(choose, Qt::LeftButton);
                        closeAnyway.dismiss();
                    });
        select({0, 1}, 0);
        boxes_->expect(BoxKind::Information);
        browser_->findChild<QPushButton*>("BtnCopy")->click();

        QCOMPARE(caption, "Select Directory");
        QCOMPARE(startDirectory, src_);
        QVERIFY(hasHelp);
        QCOMPARE(help.contexts, QList<int>{500});
        QVERIFY(stayedAfterNo);
        // The question answered No, the same question answered Yes, and the closing count.
        QCOMPARE(boxes_->count(), 3);
        QCOMPARE(boxes_->shown()[0].text, "The specified directory does not exist. Create it?");
        QCOMPARE(boxes_->shown()[1].text, "The specified directory does not exist. Create it?");
        QCOMPARE(boxes_->last().kind, BoxKind::Information);
        QCOMPARE(boxes_->last().text, "2 files copied");
        for (const char* name : {"a.txt", "B.PAS"}) {
            QCOMPARE(readAll(target + '/' + name), readAll(srcFile(name)));
            // The copy carries a set modification time down to the nanosecond, so one stamped with
            // the time of copying fails here.
            QCOMPARE(mtimeOf(target + '/' + name).tv_sec, time_t(1100000000));
            QCOMPARE(mtimeOf(target + '/' + name).tv_nsec, 987654321L);
        }
        // Hidden files are listed too, so a leftover of the copying would show. Names sort by
        // character code, which puts "B" before "a".
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"B.PAS", "a.txt"}));
        QCOMPARE(programCursor(), CursorSetting::Default);
    }

    void copyOverwritesAnExistingFile()
    {
        const QString target = root_.path() + "/other";
        QVERIFY(QDir().mkpath(target));
        // Longer than the new content, 24 characters against 7, so a copy that failed to truncate
        // the file would leave a tail.
        write(target + "/B.PAS", "an old version of unit B");
        dialogs_->queueDirectory(target);
        select({1}, 1);
        boxes_->expect(BoxKind::Information);
        browser_->findChild<QPushButton*>("BtnCopy")->click();
        QCOMPARE(readAll(target + "/B.PAS"), QByteArray("unit B;"));
        QCOMPARE(boxes_->last().text, "1 files copied");
        QCOMPARE(dialogs_->directoryRequests().size(), 1);
        QCOMPARE(dialogs_->directoryRequests()[0].helpContext, 500);
    }

    void cancelledCopyDoesNothing()
    {
        // An empty path is the answer of a cancelled choice.
        dialogs_->queueDirectory(QString());
        select({0, 1, 2}, 0);
        browser_->findChild<QPushButton*>("BtnCopy")->click();
        QCOMPARE(boxes_->count(), 0);
        QCOMPARE(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ISSUE07"});
        QCOMPARE(programCursor(), CursorSetting::Default);
    }

    void copyIntoTheSourceDirectoryFails()
    {
        dialogs_->queueDirectory(src_);
        select({0, 1}, 0);
        boxes_->expect(BoxKind::Stop);
        browser_->findChild<QPushButton*>("BtnCopy")->click();
        // One box for two selected files: the copy stops at a.txt, without trying B.PAS or
        // reporting a count.
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().kind, BoxKind::Stop);
        QCOMPARE(boxes_->last().text, "Cannot create file " + srcFile("a.txt") + ".");
        // The failure has to come before the target is opened for writing, since here that would
        // empty the source itself.
        QCOMPARE(readAll(srcFile("a.txt")), QByteArray("read me"));
        QCOMPARE(readAll(srcFile("B.PAS")), QByteArray("unit B;"));
        QCOMPARE(QDir(src_).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{".hidden", "B.PAS", "a.txt", "c.pas"}));
        QCOMPARE(programCursor(), CursorSetting::Default);
    }

};

QTEST_MAIN(TestFileBrowserCopy)
#include "test_file_browser_copy.moc"
