#include "widgets/SplashWindow.h"
#include "widgets/ScreenFit.h"
#include "widgets/Resources.h"
#include "widgets/ProgramCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace vantry {
namespace {

const QColor Teal(0, 128, 128);
const QColor Maroon(128, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor BevelShadow(128, 128, 128);

// Teal panel: single-line frame, raised outer bevel, 6-pixel border, lowered inner bevel.
class SplashPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Teal);
        QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(Qt::black);
        p.drawRect(r);
        r.adjust(1, 1, -1, -1);
        drawBevel(p, r, Qt::white, BevelShadow);
        r.adjust(1 + 6, 1 + 6, -1 - 6, -1 - 6);
        drawBevel(p, r, BevelShadow, Qt::white);
    }

private:
    static void drawBevel(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
    {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
};

QFont systemFont()
{
    QFont font(QStringLiteral("System"), 10, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QLabel* addLine(QWidget* panel, const char* name, const QRect& geometry, const QString& text, const QColor& colour,
                const QFont& font)
{
    auto* label = new QLabel(panel);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString suppliedLines()
{
    initResources();
    QFile file(QStringLiteral(":/splash.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

QList<SplashWindow*> visibleSplashes()
{
    QList<SplashWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<SplashWindow*>(widget); splash && splash->isVisible())
            found.append(splash);
    return found;
}

SplashWindow* showFreshSplash()
{
    // Only one splash at a time: a new one replaces any still shown.
    closeVisibleSplashes();
    auto* splash = new SplashWindow;
    splash->show();
    splash->activateWindow();
    return splash;
}

} // namespace

QMap<QString, QString> parseSplashLines(const QString& text)
{
    QMap<QString, QString> lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        lines.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return lines;
}

SplashWindow::SplashWindow()
{
    setObjectName(QStringLiteral("Splash"));
    // A tool window without owner is kept above the program's own windows only
    // (under X11 it is transient for the whole application), and a frameless one
    // has no title bar or system-menu icons.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(488, 292);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* panel = new SplashPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(rect());

    initResources();
    auto* image = new QLabel(panel);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(12, 13, 461, 175);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(resourcePicture(QStringLiteral(":/title.png")));
    image->setAccessibleName(QStringLiteral("The Kalmora"));

    QFont arial(QStringLiteral("Arial"), 8, QFont::Bold);
    arial.setStyleHint(QFont::SansSerif);
    QLabel* title = addLine(panel, "Label1", {12, 178, 461, 16}, QStringLiteral("The Kalmora Article Index Database"),
                            Maroon, arial);
    title->setAutoFillBackground(true);
    QPalette white = title->palette();
    white.setColor(QPalette::Window, Qt::white);
    title->setPalette(white);

    const QMap<QString, QString> lines = parseSplashLines(suppliedLines());
    const QFont system = systemFont();
    addLine(panel, "Label2", {12, 205, 462, 20}, lines.value(QStringLiteral("Label2")), Yellow, system);
    addLine(panel, "Label4", {12, 221, 462, 20}, lines.value(QStringLiteral("Label4")), Yellow, system);
    addLine(panel, "Label3", {12, 237, 462, 20}, lines.value(QStringLiteral("Label3")), Yellow, system);
    addLine(panel, "Label5", {12, 260, 462, 19}, lines.value(QStringLiteral("Label5")), Red, system);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    if (QWidget* active = QApplication::activeWindow())
        focusGivenBack_ = active->windowHandle();
    keepInsideScreen(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &SplashWindow::focusWindowChanged);
}

void SplashWindow::dismiss()
{
    if (!isVisible())
        return;
    setProgramCursor(CursorSetting::Arrow);
    close();
}

void SplashWindow::dismissOnKey(QChar) { dismiss(); }

void SplashWindow::freeOnClose() { setAttribute(Qt::WA_DeleteOnClose); }

void SplashWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->text().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    dismissOnKey(event->text().front());
}

// Clicks on the panel, the picture and the labels reach the window too: none of
// them takes a click for itself.
void SplashWindow::mousePressEvent(QMouseEvent*) { dismiss(); }

void SplashWindow::paintEvent(QPaintEvent* event)
{
    painted_ = true;
    QWidget::paintEvent(event);
}

void SplashWindow::closeEvent(QCloseEvent* event)
{
    freeOnClose();
    event->accept();
}

// Focus moving to no window at all means another program was activated: that
// leaves the splash in place. A menu that asked for the box hands the focus back
// to its window as it closes, after the box is shown; that is no change to
// another window, unless the box has had the focus itself meanwhile.
void SplashWindow::focusWindowChanged(QWindow* window)
{
    if (window == windowHandle()) {
        focusGivenBack_ = nullptr;
        return;
    }
    if (window && window != focusGivenBack_)
        dismiss();
}

void closeVisibleSplashes()
{
    for (SplashWindow* splash : visibleSplashes())
        splash->dismiss();
}

void showStartupSplash()
{
    setProgramCursor(CursorSetting::HourGlass);
    // Handling events may close the splash already (a focus change).
    QPointer<SplashWindow> splash = showFreshSplash();
    // The window system maps the window asynchronously; wait briefly for it so
    // that the picture is on screen before start-up goes on. The limit's timer
    // wakes the wait should the window never be exposed.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(500);
    while (splash && splash->windowHandle() && !splash->windowHandle()->isExposed() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Exposing the window has drawn it; otherwise it is drawn now.
    if (splash && !splash->hasBeenPainted())
        splash->repaint();
    QCoreApplication::processEvents();
}

void showAboutSplash() { showFreshSplash(); }

} // namespace vantry
