/*
 * Checks the splash window in its two uses, at start-up and as the About window: its layout and
 * text, what closes it, and the program cursor that goes with it. Tests show a splash, look it up
 * among the application's top-level widgets, then send it keys, clicks or focus changes. Closing
 * hides it at once but deletes it later, so tests of closing hold it in a QPointer and let the
 * event loop run until that is null. Windows and cursor belong to the whole process, so both are
 * reset between tests.
 */
#include "widgets/SplashWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace vantry;

namespace {

// Includes hidden windows, such as a splash closed but not yet deleted.
QList<SplashWindow*> splashes()
{
    QList<SplashWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SplashWindow*>(w))
            found.append(s);
    return found;
}

int visibleSplashCount()
{
    int n = 0;
    for (SplashWindow* s : splashes())
        n += s->isVisible() ? 1 : 0;
    return n;
}

// The splash just shown by showAboutSplash or showStartupSplash.
SplashWindow* shownSplash()
{
    // Returns the first visible one, so the answer is definite only while a single splash is
    // visible; null if there is none.
    for (SplashWindow* s : splashes())
        if (s->isVisible())
            return s;
    return nullptr;
}

} // namespace

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contentLinesSkipCommentsAndKeepEquals();
    void windowHasItsLayoutAndContent();
    void startupSplashSetsHourGlassAndIsPainted();

    void characterKeyCloses_data();
    void characterKeyCloses();
    void nonCharacterKeyKeepsItOpen();
    void clickAnywhereCloses_data();
    void clickAnywhereCloses();
    void anotherProgramWindowTakingFocusCloses();
    void focusLeavingTheProgramKeepsItOpen();

    void secondAboutAfterCloseIsFreshWindow();
    void aboutTwiceLeavesOneVisible();
    void realMessageBoxClosesStartupSplash();
};

void TestSplash::init() { setProgramCursor(CursorSetting::Default); }

void TestSplash::cleanup()
{
    // The loop runs over a list of its own, so deleting windows does not disturb it. Deleting one
    // that still awaits its deferred deletion is fine, as Qt drops events posted to a destroyed
    // object.
    for (SplashWindow* s : splashes())
        delete s;
    setProgramCursor(CursorSetting::Default);
}

void TestSplash::contentLinesSkipCommentsAndKeepEquals()
{
    // The comment line is skipped although it has an equals sign. Blanks and the carriage return
    // around "1 Main Street" go, "Made by A=B" is split at its first equals sign only, and lines
    // without a separator or without a key are dropped, which leaves two.
    const auto lines = parseSplashLines(QStringLiteral("# a comment=here\n\nLabel2 = 1 Main Street \r\n"
                                                       "Label5=Made by A=B\nno separator\n=orphan\n"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.value(QStringLiteral("Label2")), QStringLiteral("1 Main Street"));
    QCOMPARE(lines.value(QStringLiteral("Label5")), QStringLiteral("Made by A=B"));
}

void TestSplash::windowHasItsLayoutAndContent()
{
    showAboutSplash();
    SplashWindow* splash = shownSplash();
    QVERIFY(splash);
    QCOMPARE(splash->size(), QSize(488, 292));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(splash->windowFlags() & Qt::WindowStaysOnTopHint));
    // Centred on the full screen, not on the area left free by panels.
    QCOMPARE(splash->frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());

    auto* image = splash->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(12, 13, 461, 175));
    QCOMPARE(image->pixmap().size(), QSize(461, 175));

    auto* title = splash->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("The Kalmora Article Index Database"));
    // The picture ends at 13 + 175 = 188, so the title, starting at 178, overlaps its lowest ten
    // rows.
    QCOMPARE(title->geometry(), QRect(12, 178, 461, 16));
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(128, 0, 0));

    // The supplied lines come from the product's resources.
    for (const char* name : {"Label2", "Label3", "Label4", "Label5"}) {
        auto* label = splash->findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        QVERIFY2(!label->text().isEmpty(), name);
        // Real content, not a placeholder awaiting it.
        QVERIFY2(!label->text().contains(QLatin1Char('[')), qPrintable(label->text()));
        // Plain text keeps characters such as < or & in the resource from being taken as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
        // Each line fits its label on one line in the font it is shown in.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
    }
    QVERIFY(splash->findChild<QLabel*>(QStringLiteral("Label4"))->text().contains(QStringLiteral("Tel. ")));
    const QString faxAndMail = splash->findChild<QLabel*>(QStringLiteral("Label3"))->text();
    QVERIFY(faxAndMail.contains(QStringLiteral("Fax ")) && faxAndMail.contains(QLatin1Char('@')));
    QCOMPARE(splash->findChild<QLabel*>(QStringLiteral("Label5"))->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
}

void TestSplash::startupSplashSetsHourGlassAndIsPainted()
{
    // Paint events reaching the splash's picture while start-up shows it.
    struct PaintCount : QObject {
        int pictures = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Image1"))
                ++pictures;
            // False passes the event on, so counting does not stop the painting.
            return false;
        }
    } paints;
    // A filter on the application sees events for all widgets, so it can be in place before the
    // splash exists. It is removed right after the call: the paint must have happened inside
    // showStartupSplash(), before any event loop of the caller.
    qApp->installEventFilter(&paints);
    showStartupSplash();
    qApp->removeEventFilter(&paints);
    QVERIFY(paints.pictures >= 1);
    SplashWindow* splash = shownSplash();
    QVERIFY(splash);
    QCOMPARE(programCursor(), CursorSetting::HourGlass);
    QVERIFY(splash->windowHandle()->isExposed());
    QCOMPARE(splash->parentWidget(), nullptr);
}

// Enter and Escape count as character keys because they carry a control character as text.
void TestSplash::characterKeyCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a");
    QTest::newRow("blank") << int(Qt::Key_Space) << QStringLiteral(" ");
    QTest::newRow("enter") << int(Qt::Key_Return) << QStringLiteral("\r");
    QTest::newRow("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b");
}

void TestSplash::characterKeyCloses()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    showStartupSplash();
    QPointer<SplashWindow> splash = shownSplash();
    QVERIFY(splash);
    // Built by hand so that the text is exactly the one in the data row. sendEvent() delivers it
    // before returning, so the window must be closed, or gone, by the next line.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(splash, &press);
    QVERIFY(!splash || !splash->isVisible());
    QCOMPARE(programCursor(), CursorSetting::Arrow);
    QTRY_VERIFY(splash.isNull());
}

void TestSplash::nonCharacterKeyKeepsItOpen()
{
    showAboutSplash();
    QPointer<SplashWindow> splash = shownSplash();
    // Neither Shift nor F5 produces text.
    QTest::keyClick(splash, Qt::Key_Shift);
    QTest::keyClick(splash, Qt::Key_F5);
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(programCursor(), CursorSetting::Default);
}

void TestSplash::clickAnywhereCloses_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << QString();
    QTest::newRow("panel") << QStringLiteral("Panel1");
    QTest::newRow("picture") << QStringLiteral("Image1");
    QTest::newRow("title line") << QStringLiteral("Label1");
    QTest::newRow("address line") << QStringLiteral("Label4");
    QTest::newRow("credits line") << QStringLiteral("Label5");
}

void TestSplash::clickAnywhereCloses()
{
    QFETCH(QString, target);
    showStartupSplash();
    QPointer<SplashWindow> splash = shownSplash();
    // An empty target clicks the window itself; otherwise the child of that name gets the click,
    // which must reach the splash from there.
    QWidget* widget = target.isEmpty() ? splash.data() : splash->findChild<QWidget*>(target);
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(programCursor(), CursorSetting::Arrow);
    QTRY_VERIFY(splash.isNull());
}

void TestSplash::anotherProgramWindowTakingFocusCloses()
{
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    // Activation is asynchronous. The other window must have had focus first, and the splash must
    // then be seen to gain it, or there would be no loss of focus to react to below.
    QTRY_COMPARE(QGuiApplication::focusWindow(), other.windowHandle());
    showStartupSplash();
    QPointer<SplashWindow> splash = shownSplash();
    QVERIFY(splash);
    QTRY_COMPARE(QGuiApplication::focusWindow(), splash->windowHandle());
    QCOMPARE(programCursor(), CursorSetting::HourGlass);

    other.activateWindow();
    QTRY_VERIFY(splash.isNull());
    QCOMPARE(programCursor(), CursorSetting::Arrow);
}

void TestSplash::focusLeavingTheProgramKeepsItOpen()
{
    showAboutSplash();
    QPointer<SplashWindow> splash = shownSplash();
    QTRY_COMPARE(QGuiApplication::focusWindow(), splash->windowHandle());
    // What the application hears when another program becomes the active one.
    emit qApp->focusWindowChanged(nullptr);
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(programCursor(), CursorSetting::Default);
}

void TestSplash::secondAboutAfterCloseIsFreshWindow()
{
    showAboutSplash();
    QPointer<SplashWindow> first = shownSplash();
    QTest::keyClick(first, Qt::Key_X);
    QTRY_VERIFY(first.isNull());

    showAboutSplash();
    QPointer<SplashWindow> second = shownSplash();
    QVERIFY(second);
    QVERIFY(second->isVisible());
    // Counts hidden windows as well, so the first splash must really be deleted and not just out
    // of sight.
    QCOMPARE(splashes().size(), 1);
}

void TestSplash::aboutTwiceLeavesOneVisible()
{
    showAboutSplash();
    QPointer<SplashWindow> first = shownSplash();
    showAboutSplash();
    // Checked without running the event loop: the second call must hide the first window itself,
    // while its deletion may come later.
    QCOMPARE(visibleSplashCount(), 1);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(splashes().size(), 1);
    QVERIFY(splashes().first()->isVisible());
}

void TestSplash::realMessageBoxClosesStartupSplash()
{
    // With no replacement installed, showWarning() opens a modal window that activeModalWidget()
    // can find.
    MessageBoxes::install(nullptr);
    showStartupSplash();
    QPointer<SplashWindow> splash = shownSplash();
    QTRY_COMPARE(QGuiApplication::focusWindow(), splash->windowHandle());

    bool splashGoneWhileBoxShown = false;
    QTimer answer;
    // showWarning() does not return until its box is closed, so the answer has to come from a
    // timer running in the box's own event loop. It fires every 10 ms and does nothing until the
    // box is up.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            // Recorded before the box is closed; afterwards it could not be told whether the
            // splash went when the box opened or only later.
            splashGoneWhileBoxShown = !splash || !splash->isVisible();
            box->close();
        }
    });
    answer.start(10);
    showWarning(QStringLiteral("Could not delete temporary directory"));
    answer.stop();

    QVERIFY(splashGoneWhileBoxShown);
    QCOMPARE(programCursor(), CursorSetting::Arrow);
    QTRY_VERIFY(splash.isNull());
}

QTEST_MAIN(TestSplash)
#include "test_splash.moc"
