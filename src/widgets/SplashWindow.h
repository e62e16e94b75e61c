#pragma once
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QWindow;

namespace vantry {

// Texts of the splash's content lines by label name ("Label2=..." lines;
// blank lines and lines starting with '#' are skipped).
QMap<QString, QString> parseSplashLines(const QString& text);

// The start-up splash and About box. It closes at the first click or character
// key on it, or as soon as another window of the program takes the focus, and
// frees itself. Nothing keeps a pointer to it.
class SplashWindow final : public QWidget {
    Q_OBJECT
public:
    SplashWindow();

    void dismiss();
    void dismissOnKey(QChar key);
    bool hasBeenPainted() const { return painted_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void freeOnClose();
    void focusWindowChanged(QWindow* window);

    // The window that was active when the box was asked for; see focusWindowChanged.
    QPointer<QWindow> focusGivenBack_;
    bool painted_ = false;
};

// Start-up: hour-glass cursor, then a splash painted before anything else runs.
void showStartupSplash();
// About: a fresh splash shown non-modally; the cursor stays as it is.
void showAboutSplash();
// Closes every visible splash as a click on it would. Our own message boxes
// call it, so that a box never has to share the screen with a splash.
void closeVisibleSplashes();

} // namespace vantry
