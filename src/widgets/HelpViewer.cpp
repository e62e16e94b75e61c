#include "widgets/HelpViewer.h"
#include "widgets/HelpWindow.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace vantry {
namespace {

struct ApplicationHelpFile {
    QString name;
    QString programDir;
};
ApplicationHelpFile& applicationHelpFile()
{
    static ApplicationHelpFile file;
    return file;
}

// One help window for the whole program, reused while it is open.
class RealHelpViewer final : public HelpViewer {
public:
    void showTopic(const QString& helpFile, int context) override
    {
        const QString fileName = resolveHelpFile(helpFile, applicationHelpFile().programDir);
        const bool fresh = !window_;
        if (fresh) {
            window_ = new HelpWindow;
            window_->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (!window_->openTopic(fileName, context)) {
            if (fresh)
                delete window_;
            return;
        }
        keepUsableBesideModalWindow();
        if (fresh)
            placeBesideAskingWindow();
        window_->show();
        window_->raise();
        window_->activateWindow();
    }

private:
    // Help asked for from a modal window would otherwise be blocked by it:
    // a window transient for the modal one takes input while it is open.
    void keepUsableBesideModalWindow()
    {
        window_->winId();
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* owner = modal && modal->window() != window_ ? modal->window()->windowHandle() : nullptr;
        window_->windowHandle()->setTransientParent(owner);
    }

    // Beside the window help was asked from, not wherever the window manager
    // would put a new window (a screen corner).
    void placeBesideAskingWindow()
    {
        QWidget* asking = QApplication::activeModalWidget();
        if (!asking)
            asking = QApplication::activeWindow();
        if (!asking || asking == window_)
            return;
        const QScreen* screen = asking->screen();
        if (!screen)
            return;
        const QSize frame = window_->frameGeometry().size().expandedTo(window_->size());
        window_->move(placeBeside(asking->frameGeometry(), {}, frame, frame, screen->availableGeometry()).topLeft());
    }

    QPointer<HelpWindow> window_;
};

HelpViewer* installed = nullptr;

} // namespace

HelpViewer& HelpViewer::current()
{
    static RealHelpViewer real;
    return installed ? *installed : real;
}

void HelpViewer::install(HelpViewer* viewer) { installed = viewer; }

void setApplicationHelpFile(const QString& helpFile, const QString& programDir)
{
    applicationHelpFile() = {helpFile, programDir};
}

void showHelp(int context) { HelpViewer::current().showTopic(applicationHelpFile().name, context); }

} // namespace vantry
