// What a screen reader, a dark theme and a small screen get of every window:
// accessible names, pictures that stand out from their buttons, colours that
// read, and windows inside the screen.
#include "FakeDialogs.h"
#include "FakeHelpViewer.h"
#include "FakeMessageBoxes.h"
#include "ProgramWindows.h"
#include "widgets/ButtonPictures.h"
#include "diskfiles/DiskFileIcons.h"
#include "widgets/Contrast.h"
#include "widgets/FocusRing.h"
#include "widgets/HelpWindow.h"
#include "widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

using namespace vantry;
using namespace vantry::testing;

namespace {

QPalette lightPalette() { return QApplication::style()->standardPalette(); }

// A fixed dark theme, so the dark rows do not depend on the desktop the tests run on. The tests
// measure contrast against its Window, Base and Button colours.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xf0, 0xf0, 0xf0), dim(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    // Setting a role without a group fills all groups, so the dimmed disabled shades must come
    // after the colours above or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, dim);
    return p;
}

// Roles a screen reader stops at and must be able to name. Scroll bars are
// left out: their role and orientation say what they are.
bool needsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button: case QAccessible::CheckBox: case QAccessible::RadioButton: case QAccessible::ComboBox:
    case QAccessible::EditableText: case QAccessible::SpinBox: case QAccessible::List: case QAccessible::Table:
    case QAccessible::Tree: case QAccessible::PageTabList: case QAccessible::PageTab: case QAccessible::ListItem:
    case QAccessible::Graphic: case QAccessible::StaticText: case QAccessible::MenuItem: case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// "Role (objectName)" of every visible control without a name, walking the
// tree a screen reader walks.
void collectNameless(QAccessibleInterface* iface, QStringList& nameless, int depth = 0)
{
    // An invisible node is dropped together with its children. The root has depth 0, so at most 13
    // levels are visited, which also ends the walk should the tree loop.
    if (!iface || !iface->isValid() || iface->state().invisible || depth > 12)
        return;
    const QString name = iface->text(QAccessible::Name);
    bool emptyLabel = false;
    // A label with neither text nor picture has nothing to read out, so it is let off even though
    // its role would need a name.
    if (auto* label = qobject_cast<QLabel*>(iface->object()))
        emptyLabel = label->text().isEmpty() && label->pixmap().isNull();
    if (needsName(iface->role()) && name.trimmed().isEmpty() && !emptyLabel) {
        const QObject* object = iface->object();
        // The role is printed as its number in the QAccessible::Role enumeration; the object name
        // is empty for items that have no QObject of their own.
        nameless.append(QStringLiteral("%1 (%2)").arg(int(iface->role())).arg(object ? object->objectName() : QString()));
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectNameless(iface->child(i), nameless, depth + 1);
}

// Half covered or more counts as part of the picture, so the faint fringe of a smoothed line is
// neither outline nor body.
bool opaque(QRgb pixel) { return qAlpha(pixel) >= 128; }

// The share of a picture's outline pixels (opaque ones next to a clear one)
// whose colour, laid over the background, has at least 3:1 against it.
double readableOutlineShare(const QImage& image, const QColor& background)
{
    int outline = 0, readable = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!opaque(pixel))
                continue;
            // Pixels on the image border count as outline straight away. This also guards the loop
            // below: once edge is set, no neighbour is read, so no coordinate outside the image is
            // asked for.
            bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                if (!edge && !opaque(image.pixel(x + dx, y + dy)))
                    edge = true;
            if (!edge)
                continue;
            ++outline;
            // Plain alpha blending, since a half-clear pixel is seen mixed with the button. Black
            // at alpha 128 on white gives a = 0.502 and each channel 0.498, a middle grey, and
            // that grey is what gets compared with the background.
            const double a = qAlpha(pixel) / 255.0;
            const QColor shown = QColor::fromRgbF(a * qRed(pixel) / 255.0 + (1 - a) * background.redF(),
                                                  a * qGreen(pixel) / 255.0 + (1 - a) * background.greenF(),
                                                  a * qBlue(pixel) / 255.0 + (1 - a) * background.blueF());
            if (contrastRatio(shown, background) >= 3.0)
                ++readable;
        }
    }
    // A picture without opaque pixels scores 0, so a blank icon fails the callers' limit of 0.6
    // instead of passing for want of an outline.
    return outline == 0 ? 0.0 : double(readable) / outline;
}

QColor buttonBackground(const QAbstractButton* button, const QPalette& palette)
{
    const auto* tool = qobject_cast<const QToolButton*>(button);
    // A flat tool button shows the window behind it; others draw a button face.
    return palette.color(tool && tool->autoRaise() ? QPalette::Window : QPalette::Button);
}

// Swaps the application's palette for the length of a scope. The old one is saved in the
// initialiser list, before the new one is set. Declare it ahead of the windows under test: they
// are then created in the new palette and destroyed before the old one returns.
class PaletteScope {
public:
    explicit PaletteScope(const QPalette& palette) : saved_(QApplication::palette()) { QApplication::setPalette(palette); }
    ~PaletteScope() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

// One row for each program window, the name serving both as row title and as the value to open.
// Two tests share these rows, so a window added to windowNames() is covered by both.
void addWindowRows()
{
    QTest::addColumn<QString>("window");
    for (const QString& name : ProgramWindows::windowNames())
        QTest::newRow(qPrintable(name)) << name;
}

} // namespace

// Checks the windows from outside, through the accessibility tree, rendered pixels and frame
// geometry, mostly with one data row per window or palette. Tests that open program windows
// declare the fakes before ProgramWindows; as locals are destroyed in reverse, the fakes are still
// installed while the windows go away. Problems are mostly gathered in a list first, so that one
// failure names all the culprits of a window. The colour and geometry helpers also have tests of
// their own with known values.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasAName_data() { addWindowRows(); }
    void everyControlHasAName()
    {
        QFETCH(QString, window);
        FakeMessageBoxes boxes;
        FakeHelpViewer help;
        ProgramWindows program;
        QWidget* shown = program.open(window);
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QStringList nameless;
        collectNameless(QAccessible::queryAccessibleInterface(shown), nameless);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
    }

    // Asks the combo box what a screen reader would ask. The label must stay the same while the
    // value goes from empty to the first author after one Down key, and neither the value nor the
    // list entries may hold more than the author's name.
    void authorListReadsNamesOnly()
    {
        FakeMessageBoxes boxes;
        ProgramWindows program;
        auto* authors = program.open(QStringLiteral("query dialog"))->findChild<QComboBox*>(QStringLiteral("AuthorName"));
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(authors);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Author Name"));
        QCOMPARE(box->text(QAccessible::Value), QString());
        QTest::keyClick(authors, Qt::Key_Down);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Author Name"));
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Ann Archer"));
        // The combo box's first accessible child is its drop-down list, which can be read without
        // opening it.
        QAccessibleInterface* list = box->child(0);
        QVERIFY(list);
        QStringList items;
        for (int i = 0; i < list->childCount(); ++i)
            items.append(list->child(i)->text(QAccessible::Name));
        QCOMPARE(items, (QStringList{"Ann Archer", "Bo Brand", "Cy Cole"}));
    }

    void picturesStandOutFromTheirButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QPalette>("palette");
        for (const QString& name : ProgramWindows::windowNames()) {
            QTest::addRow("%s, light", qPrintable(name)) << name << lightPalette();
            QTest::addRow("%s, dark", qPrintable(name)) << name << darkPalette();
        }
    }
    void picturesStandOutFromTheirButtons()
    {
        QFETCH(QString, window);
        QFETCH(QPalette, palette);
        FakeMessageBoxes boxes;
        // Set before the window is opened, so that its buttons and their pictures start out in
        // this palette.
        PaletteScope scope(palette);
        ProgramWindows program;
        QWidget* shown = program.open(window);
        QStringList faint;
        for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->icon().isNull())
                continue;
            // Drawn at a fixed size and a device pixel ratio of 1.0, so the share does not change
            // with the scaling of the screen. ARGB32 keeps the alpha that readableOutlineShare
            // needs.
            const QImage image = button->icon().pixmap(QSize(20, 20), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            const double share = readableOutlineShare(image, buttonBackground(button, palette));
            // At least 60 % of the outline has to be readable: 29 of 50 outline pixels give 0.58
            // and the button is listed with its share, while 30 of 50 pass.
            if (share < 0.6)
                faint.append(QStringLiteral("%1 %2").arg(button->objectName()).arg(share, 0, 'f', 2));
        }
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));
    }

    // The drawings themselves, also the ones only a hidden or disabled button shows.
    void everyDrawingReadsOnLightAndDark_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
    }
    void everyDrawingReadsOnLightAndDark()
    {
        QFETCH(QPalette, palette);
        PaletteScope scope(palette);
        const QList<std::pair<const char*, QIcon>> drawings{
            {"first", buttonPicture(ButtonPicture::First)}, {"prior", buttonPicture(ButtonPicture::Prior)},
            {"next record", buttonPicture(ButtonPicture::Next)}, {"last", buttonPicture(ButtonPicture::Last)},
            {"help", buttonPicture(ButtonPicture::Help)},   {"exit", buttonPicture(ButtonPicture::Exit)},
            {"font", diskfileicons::font()},                {"print", diskfileicons::print()},
            {"copy", diskfileicons::copy()},                {"next file", diskfileicons::next()},
            {"view", diskfileicons::view()}};
        for (const auto& [name, icon] : drawings) {
            // These are the two backgrounds buttonBackground() can choose, so a drawing may be put
            // on a flat or a raised button.
            for (QPalette::ColorRole background : {QPalette::Button, QPalette::Window}) {
                const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
                QVERIFY2(readableOutlineShare(image, palette.color(background)) >= 0.6, name);
            }
            // A disabled picture is drawn apart from the enabled one.
            QVERIFY2(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage()
                         != icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage(),
                     name);
        }
    }

    void helpColoursReadOnTheirPaper_data() { everyDrawingReadsOnLightAndDark_data(); }
    void helpColoursReadOnTheirPaper()
    {
        QFETCH(QPalette, palette);
        // The style sheet is checked as text: for each selector the colour is picked out of its
        // rule and measured against the Base colour, the paper of the topic.
        const QString style = helpTopicStyle(palette);
        const QList<std::pair<const char*, double>> rules{{"h1", 3.0}, {"h2", 3.0}, {"a", 4.5}, {".seealso", 4.5}};
        for (const auto& [selector, minimum] : rules) {
            // From "h1 { margin: 0; color: #204080 }" this captures #204080. The [^}]* part cannot
            // cross the closing brace, so a colour from a later rule is not taken, and a rule
            // without a six-digit colour fails the test.
            const QRegularExpression rule(QRegularExpression::escape(QLatin1String(selector))
                                          + QStringLiteral(R"(\s*\{[^}]*color:\s*(#[0-9a-fA-F]{6}))"));
            const QRegularExpressionMatch match = rule.match(style);
            QVERIFY2(match.hasMatch(), selector);
            const QColor colour(match.captured(1));
            QVERIFY2(contrastRatio(colour, palette.color(QPalette::Base)) >= minimum, selector);
            // Headings and links stand apart from the body text, in a shade of the palette's own colour.
            if (selector[0] != '.') {
                QVERIFY2(contrastRatio(colour, palette.color(QPalette::Text)) >= 1.3, selector);
                const QColor own = palette.color(selector[0] == 'a' ? QPalette::Link : QPalette::Highlight);
                // Hues are in degrees. The dark palette's #2a82da has hue 210 for both roles, so
                // 198 to 222 is accepted: lightness may be adapted for contrast, but the tint has
                // to stay.
                QVERIFY2(std::abs(colour.hslHue() - own.hslHue()) <= 12, selector);
            }
        }
    }

    void contrastRatioOfKnownPairs()
    {
        // Black on white is the largest possible ratio, 21:1. It is compared in rounded tenths, so
        // small floating-point differences do not matter.
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(contrastRatio(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35)), 1.0);
        // The fixed near-black of the old arrows on a dark button.
        QVERIFY(contrastRatio(QColor(0x20, 0x20, 0x20), QColor(0x35, 0x35, 0x35)) < 1.5);
        // Navy on this dark base has only about 1.1:1, so the colour given as third argument must
        // come back instead.
        QCOMPARE(readableOn(QColor(0x00, 0x00, 0x80), QColor(0x2a, 0x2a, 0x2a), Qt::white), QColor(Qt::white));
    }

    void focusFrameShowsOnLightAndDark_data()
    {
        QTest::addColumn<QPalette>("palette");
        QPalette dimAccent = darkPalette();
        dimAccent.setColor(QPalette::Highlight, QColor(0x40, 0x40, 0x48)); // no frame colour on dark paper
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
        QTest::newRow("dark, dim accent") << dimAccent;
    }
    // Checks the chosen colour by calculation first, then that a real text box shows the frame
    // when it gains the focus and loses it again, by comparing pictures of the box in both states.
    void focusFrameShowsOnLightAndDark()
    {
        QFETCH(QPalette, palette);
        const QColor frame = focusFrameColour(palette);
        QVERIFY(contrastRatio(frame, palette.color(QPalette::Base)) >= 3.0);
        QVERIFY(contrastRatio(frame, palette.color(QPalette::Window)) >= 3.0);

        QWidget window;
        window.setPalette(palette);
        auto* other = new QLineEdit(&window);
        auto* text = new QPlainTextEdit(QStringLiteral("Ann Archer writes about user interfaces."), &window);
        text->setReadOnly(true);
        other->setGeometry(0, 0, 200, 20);
        text->setGeometry(0, 30, 300, 86);
        showFocusVisibly(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The focus goes elsewhere before the reference picture is taken, or that picture might
        // already hold the frame and no difference would be found.
        other->setFocus();
        const QImage without = text->grab().toImage();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        // Pixels whose colour changed clearly (by a quarter of a channel's range, not a tint): a frame's worth.
        const auto clearlyChanged = [&] {
            const QImage with = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage before = without.convertToFormat(QImage::Format_RGB32);
            int changed = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) {
                    const QRgb a = with.pixel(x, y), b = before.pixel(x, y);
                    // The comparison adds 0 or 1 per pixel, judged by the channel that changed
                    // most. From (42, 42, 42) to (42, 130, 218) blue moves by 176, so the pixel
                    // counts; a tint of 20 in each channel does not.
                    changed += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                         std::abs(qBlue(a) - qBlue(b))}) >= 64;
                }
            return changed;
        };
        // For the 300 x 86 box the limit is 772 pixels. A ring one pixel wide has 768 and falls
        // just short; one two pixels wide has 1528. The box is grabbed anew on each try, as the
        // change may take a moment to be drawn.
        QTRY_VERIFY2(clearlyChanged() >= 2 * (text->width() + text->height()), qPrintable(QString::number(clearlyChanged())));
        other->setFocus();
        // Not one clearly changed pixel may remain, so no part of the frame is left behind when
        // the focus moves on.
        QTRY_COMPARE(clearlyChanged(), 0);
    }

    void fittedInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
        // The right edge would be at 1000 and the bottom at 700, so the frame moves left by 200
        // and up by 100 and keeps its size.
        QTest::newRow("off the right and bottom") << QRect(700, 500, 300, 200) << QRect(500, 400, 300, 200);
        QTest::newRow("above the top") << QRect(100, -30, 300, 200) << QRect(100, 0, 300, 200);
        // Only the width is too large: 821 is cut to 800, which leaves 0 as the one possible x.
        // The height ends at 10 + 579 = 589, so y and height stay.
        QTest::newRow("viewer on 800 x 600") << QRect(-10, 10, 821, 579) << QRect(0, 10, 800, 579);
        QTest::newRow("larger both ways") << QRect(-50, -50, 1000, 900) << QRect(0, 0, 800, 600);
    }
    void fittedInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        // The namespace is needed because this slot has the same name and would hide the function
        // under test.
        QCOMPARE(vantry::fittedInside(frame, QRect(0, 0, 800, 600)), expected);
    }

    void everyWindowLiesInsideTheScreen_data() { addWindowRows(); }
    void everyWindowLiesInsideTheScreen()
    {
        QFETCH(QString, window);
        FakeMessageBoxes boxes;
        ProgramWindows program;
        QWidget* shown = program.open(window);
        const QRect available = shown->screen()->availableGeometry();
        // Tried repeatedly, since the frame around a window may only get its final place and size
        // some time after it is shown. The message gives the frame as x,y and width x height.
        QTRY_VERIFY2(available.contains(shown->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(shown->frameGeometry().x())
                                    .arg(shown->frameGeometry().y())
                                    .arg(shown->frameGeometry().width())
                                    .arg(shown->frameGeometry().height())));
        // Moved off by the user or a program, it is brought back when it grows.
        if (shown->minimumSize() != shown->maximumSize()) {
            // On a screen 800 wide starting at 0 this puts the left edge at 699, so a window 300
            // wide sticks out by about 200. Growing it by 10 then has to bring the whole frame
            // back. Windows of fixed size are left out, as they cannot grow.
            shown->move(available.right() - 100, 50);
            shown->resize(shown->width() + 10, shown->height());
            QTRY_VERIFY(available.contains(shown->frameGeometry()));
        }
    }
};

// Creates the QApplication that widgets, palettes and styles need before the test slots run.
QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
