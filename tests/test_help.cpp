/*
 * Checks the help system from topic lookup up to the window the reader sees. Lookup is first tried
 * on a small text in memory, then the real help file is searched for the program's contexts and
 * for dead links, and last showHelp() is driven and the visible HelpWindow inspected. The tests
 * share the application-wide help file setting: init() points it at the source tree's resources
 * before each test, and cleanup() closes the help windows and clears it afterwards. The source
 * tree is found through VANTRY_SOURCE_DIR; without it initTestCase() fails and no test runs.
 */
#include "FakeMessageBoxes.h"
#include "widgets/HelpViewer.h"
#include "widgets/HelpWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

using namespace vantry;
using vantry::testing::FakeMessageBoxes;

namespace {

// Topic 200 stands before topic 20, so a lookup that compares only the start of an id would return
// "wrong one". The other sections vary the case of the tag, add an attribute, put markup and an
// entity into the heading, or have no heading.
const QString SmallHelp = QStringLiteral(
    "<html><body>\n"
    "<section id=\"200\"><h1>Two hundred</h1><p>wrong one</p></section>\n"
    "<section id=\"20\">\n<h1>Main <i>window</i> &amp; more</h1><p>See <a href=\"#330\">query</a>.</p></section>\n"
    "<SECTION ID=\"330\" class=\"x\"><h2>Query dialog</h2><p>criteria</p></SECTION>\n"
    "<section id=\"7\"><p>no heading</p></section>\n"
    "</body></html>\n");

QString sourceDir() { return qEnvironmentVariable("VANTRY_SOURCE_DIR"); }

QString realHelpText()
{
    QFile file(QDir(sourceDir()).filePath(QStringLiteral("resources/VANTRY.HLP")));
    // An unreadable file gives an empty text; helpFileLinksLeadToTopics() then counts no links and
    // fails at its lower bound.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Only visible windows count, because a closed one can remain among the top-level widgets until
// its deferred deletion has run.
QList<HelpWindow*> helpWindows()
{
    QList<HelpWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible())
            found.append(h);
    return found;
}

// Null when no help window is open and also when there are several, so a QVERIFY on the result
// proves as well that showHelp() opened no second one.
HelpWindow* helpWindow()
{
    const auto windows = helpWindows();
    return windows.size() == 1 ? windows.first() : nullptr;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void topicIsFoundByExactContext_data();
    void topicIsFoundByExactContext();
    void relativeFileLiesInProgramDirectory();

    void helpFileHasEveryProgramContext_data();
    void helpFileHasEveryProgramContext();
    void helpFileLinksLeadToTopics();

    void contextOpensItsTopic_data();
    void contextOpensItsTopic();
    void windowIsReusedWhileOpen();
    void linksContentsAndBack();
    void textIsTrueForThisPlatform();
    void helpWindowIsPlacedBesideTheProgram();
    void unknownTopicIsReported();
    void missingHelpFileIsReported();
    void helpFromModalWindowIsNotBlockedByIt();

private:
    // Stays empty: missingHelpFileIsReported() names a help file in it that does not exist.
    QTemporaryDir dir_;
};

void TestHelp::initTestCase()
{
    QVERIFY2(!sourceDir().isEmpty(), "VANTRY_SOURCE_DIR is not set (run through ctest)");
    QVERIFY(dir_.isValid());
}

void TestHelp::init()
{
    // The name is relative to the directory passed second, so the window must end up with
    // resources/VANTRY.HLP, which contextOpensItsTopic() checks.
    setApplicationHelpFile(QStringLiteral("VANTRY.HLP"),
                           QDir(sourceDir()).filePath(QStringLiteral("resources")) + QLatin1Char('/'));
}

void TestHelp::cleanup()
{
    for (HelpWindow* w : helpWindows())
        w->close();
    // A window left over would be counted by helpWindow() in the next test, so the test fails here
    // if one stays.
    QTRY_VERIFY(helpWindows().isEmpty());
    setApplicationHelpFile(QString(), QString());
}

void TestHelp::topicIsFoundByExactContext_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("bodyText");
    // The expected title is plain text: the italic tags of the heading are dropped and its entity
    // is decoded to a bare ampersand.
    QTest::newRow("20, not 200") << 20 << true << QStringLiteral("Main window & more") << QStringLiteral("See");
    QTest::newRow("200") << 200 << true << QStringLiteral("Two hundred") << QStringLiteral("wrong one");
    QTest::newRow("any case, attributes") << 330 << true << QStringLiteral("Query dialog") << QStringLiteral("criteria");
    // A topic without a heading is still found; its title is empty and not taken from the
    // paragraph.
    QTest::newRow("no heading") << 7 << true << QString() << QStringLiteral("no heading");
    // 2 is the start of both 20 and 200, and -20 contains 20; neither may match.
    QTest::newRow("unknown") << 2 << false << QString() << QString();
    QTest::newRow("negative") << -20 << false << QString() << QString();
}

void TestHelp::topicIsFoundByExactContext()
{
    QFETCH(int, context);
    QFETCH(bool, found);
    QFETCH(QString, title);
    QFETCH(QString, bodyText);
    const auto topic = findHelpTopic(SmallHelp, context);
    QCOMPARE(topic.has_value(), found);
    // An absent topic has nothing more to compare, and the lines below dereference the result.
    if (!found)
        return;
    QCOMPARE(topic->context, context);
    QCOMPARE(topic->title, title);
    QVERIFY(topic->html.contains(bodyText));
}

void TestHelp::relativeFileLiesInProgramDirectory()
{
    QCOMPARE(resolveHelpFile(QStringLiteral("VANTRY.HLP"), QStringLiteral("/opt/vantry/")),
             QStringLiteral("/opt/vantry/VANTRY.HLP"));
    // A directory without its final slash must give the same path as one with it; below, an
    // absolute file name must come back unchanged, whatever the directory.
    QCOMPARE(resolveHelpFile(QStringLiteral("VANTRY.HLP"), QStringLiteral("/opt/vantry")),
             QStringLiteral("/opt/vantry/VANTRY.HLP"));
    QCOMPARE(resolveHelpFile(QStringLiteral("/usr/share/x/HELP.HLP"), QStringLiteral("/opt/vantry/")),
             QStringLiteral("/usr/share/x/HELP.HLP"));
}

// contextOpensItsTopic_data() calls this too, so a context added here is checked both in the
// file's text and through the window.
void TestHelp::helpFileHasEveryProgramContext_data()
{
    QTest::addColumn<int>("context");
    for (int context : {20, 310, 320, 330, 340, 350, 360, 370, 380, 500})
        QTest::addRow("%d", context) << context;
}

void TestHelp::helpFileHasEveryProgramContext()
{
    QFETCH(int, context);
    const auto topic = findHelpTopic(realHelpText(), context);
    QVERIFY(topic);
    QVERIFY(!topic->title.isEmpty());
    QVERIFY(topic->html.size() > 200);
}

void TestHelp::helpFileLinksLeadToTopics()
{
    const QString text = realHelpText();
    // Only links to a numeric topic match; a link of another form is neither counted nor checked.
    static const QRegularExpression link(QStringLiteral(R"re(href="#(\d+)")re"));
    int links = 0;
    for (auto it = link.globalMatch(text); it.hasNext(); ++links) {
        const int target = it.next().captured(1).toInt();
        QVERIFY2(findHelpTopic(text, target), qPrintable(QStringLiteral("link to missing topic %1").arg(target)));
    }
    // Without this bound the test would pass on an empty text, or on a file whose links the
    // pattern no longer matches, since the loop would never run.
    QVERIFY(links > 10);
}

void TestHelp::contextOpensItsTopic_data() { helpFileHasEveryProgramContext_data(); }

void TestHelp::contextOpensItsTopic()
{
    QFETCH(int, context);
    FakeMessageBoxes boxes;
    showHelp(context);
    HelpWindow* window = helpWindow();
    QVERIFY(window);
    QCOMPARE(window->context(), context);
    // Both paths are cleaned, so a doubled slash or a dot segment does not count as a difference.
    QCOMPARE(QDir::cleanPath(window->fileName()),
             QDir::cleanPath(QDir(sourceDir()).filePath(QStringLiteral("resources/VANTRY.HLP"))));
    const QString title = findHelpTopic(realHelpText(), context)->title;
    QVERIFY(window->windowTitle().endsWith(title));
    QVERIFY(window->browser()->toPlainText().startsWith(title));
}

void TestHelp::windowIsReusedWhileOpen()
{
    showHelp(20);
    // QPointer turns null when the window is destroyed, so the deletion after close() can be
    // observed; a plain pointer would dangle.
    QPointer<HelpWindow> first = helpWindow();
    QVERIFY(first);
    showHelp(340);
    QCOMPARE(helpWindows().size(), 1);
    QCOMPARE(helpWindow(), first.data());
    QCOMPARE(first->context(), 340);

    first->close();
    // Waits for the destruction and not just for the window to hide, so that the next showHelp()
    // has to make a new one.
    QTRY_VERIFY(first.isNull());
    showHelp(350);
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->context(), 350);
}

void TestHelp::linksContentsAndBack()
{
    showHelp(330);
    HelpWindow* window = helpWindow();
    QVERIFY(window);
    // Emitting the browser's signal replaces a mouse click and needs no knowledge of where the
    // link lies on the screen.
    emit window->browser()->anchorClicked(QUrl(QStringLiteral("#22")));
    QCOMPARE(window->context(), 22);
    // Links leading out of the help file are not followed.
    emit window->browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/#20")));
    // 20 is a topic of the file, so staying on 22 shows that the whole URL is judged and not only
    // its fragment.
    QCOMPARE(window->context(), 22);

    auto* contents = window->findChild<QPushButton*>(QStringLiteral("HelpContents"));
    auto* back = window->findChild<QPushButton*>(QStringLiteral("HelpBack"));
    QVERIFY(contents && back);
    contents->click();
    QCOMPARE(window->context(), 10);
    // Contents lists every topic of the file.
    const QString text = realHelpText();
    const QString list = findHelpTopic(text, 10)->html;
    static const QRegularExpression section(QStringLiteral(R"re(<section\s+id="(\d+)")re"));
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QString id = it.next().captured(1);
        // The contents page need not link to itself, hence the exception for 10.
        QVERIFY2(id == QLatin1String("10") || list.contains(QStringLiteral("href=\"#%1\"").arg(id)), qPrintable(id));
    }
    // The pages visited are 330, 22 and 10. The refused link left no entry, so two steps back
    // reach 330, where the button must be disabled.
    back->click();
    QCOMPARE(window->context(), 22);
    back->click();
    QCOMPARE(window->context(), 330);
    QVERIFY(!back->isEnabled());
}

void TestHelp::textIsTrueForThisPlatform()
{
    const QString text = realHelpText();
    // No vendor's reader is claimed to be the default one.
    QVERIFY(!text.contains(QStringLiteral("Adobe")));
    QVERIFY(!text.contains(QStringLiteral("Acrobat Reader unless")));
    const QString query = findHelpTopic(text, 330)->html;
    QVERIFY(query.contains(QStringLiteral("QVR is ")));
    const auto keys = findHelpTopic(text, 26);
    QVERIFY(keys);
    for (const char* key : {"Alt+Q", "Alt+V", "F1", "Esc", "Return"})
        QVERIFY2(keys->html.contains(QLatin1String(key)), key);
}

void TestHelp::helpWindowIsPlacedBesideTheProgram()
{
    QWidget program;
    program.setGeometry(10, 10, 120, 100); // room on its right also on a small screen
    program.show();
    // showHelp() is given only a context and no window to stand beside, so the program's window
    // must be on screen and active before the call.
    QVERIFY(QTest::qWaitForWindowActive(&program));
    showHelp(20);
    HelpWindow* window = helpWindow();
    QVERIFY(window);
    // QRect::right() is left + width - 1, so strictly greater means that no pixel column is
    // shared. A frame starting at 10 and 120 wide ends at 129; help must then start at 130 or
    // later.
    QVERIFY2(window->frameGeometry().left() > program.frameGeometry().right(),
             qPrintable(QStringLiteral("help at %1, program ends at %2")
                            .arg(window->frameGeometry().left())
                            .arg(program.frameGeometry().right())));
    QCOMPARE(window->frameGeometry().top(), program.frameGeometry().top());
}

void TestHelp::unknownTopicIsReported()
{
    FakeMessageBoxes boxes;
    boxes.expect(BoxKind::Error);
    showHelp(999);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, BoxKind::Error);
    QVERIFY(boxes.last().text.contains(QStringLiteral("999")));
    QVERIFY(boxes.last().text.contains(QStringLiteral("VANTRY.HLP")));
    QVERIFY(helpWindows().isEmpty());

    // An open window stays on the topic it shows.
    showHelp(20);
    boxes.expect(BoxKind::Error);
    showHelp(31);
    // count() runs on from the first box, so 2 means that the failed call added exactly one and
    // the successful showHelp(20) none.
    QCOMPARE(boxes.count(), 2);
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->context(), 20);
}

void TestHelp::missingHelpFileIsReported()
{
    FakeMessageBoxes boxes;
    // Replaces the setting made by init() with a directory that holds no help file.
    setApplicationHelpFile(QStringLiteral("VANTRY.HLP"), dir_.path() + QLatin1Char('/'));
    boxes.expect(BoxKind::Error);
    showHelp(20);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, BoxKind::Error);
    QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(dir_.filePath(QStringLiteral("VANTRY.HLP")))));
    QVERIFY(helpWindows().isEmpty());

    // With no file name set at all, the reader must get an error box as well and no empty window.
    setApplicationHelpFile(QString(), dir_.path() + QLatin1Char('/'));
    boxes.expect(BoxKind::Error);
    showHelp(20);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().kind, BoxKind::Error);
    QVERIFY(helpWindows().isEmpty());
}

void TestHelp::helpFromModalWindowIsNotBlockedByIt()
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The dialog must be the active modal widget before help is asked for, or the test would not
    // cover the modal case.
    QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);

    showHelp(350);
    HelpWindow* window = helpWindow();
    QVERIFY(window);
    // Qt lets a window take input despite a modal one only if the modal window is its ancestor,
    // transient parents included. Without this relation the help window would show but could not
    // be used.
    QVERIFY(dialog.windowHandle()->isAncestorOf(window->windowHandle(), QWindow::IncludeTransients));
    dialog.close();
}

// QTEST_MAIN creates the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
