/*
 * Gives the two disk file windows accessible names, keys, visible focus and readable text once
 * their controls are built. Controls are looked up by object name, so the calls must come after
 * the names are set, and a name that finds no control is passed over in silence. Each function
 * ends by handing its window to keepInsideScreen.
 */
#include "diskfiles/DiskFilesAccess.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/AccessibleNames.h"
#include "widgets/Contrast.h"
#include "widgets/FocusRing.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QToolButton>

namespace vantry {

void setUpDiskFileBrowserAccess(DiskFileBrowser* browser)
{
    installAccessibleComboBoxes();
    const std::pair<const char*, const char*> names[] = {
        {"DirectoryOutline1", "Directories"},
        {"FileListBox1", "Files"},
        {"DriveComboBox1", "Drive"},
    };
    for (const auto& [control, name] : names)
        if (QWidget* w = browser->findChild<QWidget*>(QLatin1String(control)))
            w->setAccessibleName(QString::fromLatin1(name));
    for (const char* view : {"DirectoryOutline1", "FileListBox1"})
        if (QWidget* w = browser->findChild<QWidget*>(QLatin1String(view)))
            showFocusVisibly(w);
    keepInsideScreen(browser);
}

void setUpSourceViewerAccess(SourceViewer* viewer)
{
    const struct {
        const char* button;
        QList<QKeySequence> keys;
    } buttons[] = {
        {"FontButton", {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {"PrintButton", {QKeySequence(QKeySequence::Print)}},
        {"SpeedButton1", {QKeySequence(QKeySequence::Copy)}},
        {"NextButton", {QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::ALT | Qt::Key_Right)}},
    };
    // The tool buttons take no keyboard focus, so these keys press them instead; Next answers to
    // either of two.
    for (const auto& [name, keys] : buttons) {
        if (auto* button = viewer->findChild<QToolButton*>(QLatin1String(name))) {
            addButtonShortcuts(button, keys);
            nameFromHint(button);
        }
    }
    QPlainTextEdit* text = viewer->memo();
    text->setAccessibleName(QStringLiteral("File text"));
    // Black text where it reads on the theme's paper; the theme's own text colour on dark paper.
    QPalette palette = text->palette();
    // The fallback comes from the application's palette because the viewer has already set this
    // control's own text colour to black: asking the control would give black again on dark paper.
    palette.setColor(QPalette::Text, readableOn(Qt::black, palette.color(QPalette::Base),
                                                QApplication::palette().color(QPalette::Text)));
    text->setPalette(palette);
    keepInsideScreen(viewer);
}

} // namespace vantry
