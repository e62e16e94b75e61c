#include "browser/MainWindowAccess.h"
#include "widgets/AccessibleFocus.h"
#include "widgets/AccessibleNames.h"
#include "widgets/FocusRing.h"
#include "widgets/KeyboardAccess.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace vantry {
namespace {

template <class T = QWidget>
T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

} // namespace

void setUpMainWindowAccess(QWidget* window)
{
    const struct {
        const char* button;
        QList<QKeySequence> keys;
    } navigatorKeys[] = {
        {"First", {QKeySequence(Qt::CTRL | Qt::Key_Home)}},
        {"Prior", {QKeySequence(Qt::CTRL | Qt::Key_PageUp), QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {"Next", {QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {"Last", {QKeySequence(Qt::CTRL | Qt::Key_End)}},
        // The menu with About and Help, as Alt+H opens a Help menu; and quit.
        {"HelpButton", {QKeySequence(Qt::ALT | Qt::Key_H)}},
        {"BtnClose", {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
    };
    for (const auto& [name, keys] : navigatorKeys) {
        if (auto* button = control<QToolButton>(window, name)) {
            addButtonShortcuts(button, keys);
            nameFromHint(button);
        }
    }

    const std::pair<const char*, const char*> captions[] = {
        {"LabelTitle", "EditTitle"},           {"LabelType", "EditArticleType"}, {"LabelIssue", "EditIssue"},
        {"LabelPageNumber", "EditPageNumber"}, {"LabelSummary", "EditSummary"},  {"LabelAuthor", "EditAuthorName"},
    };
    for (const auto& [label, field] : captions)
        if (auto* caption = control<QLabel>(window, label))
            caption->setBuddy(control(window, field));

    // Fields without a caption of their own.
    const std::pair<const char*, const char*> names[] = {
        {"EditIssueMonthYear", "Issue month and year"},
        {"MemoBioEmail", "Biography"},
        {"DBGrid1", "Keywords"},
        {"TabSetAuthor", "Authors"},
    };
    for (const auto& [field, name] : names)
        if (QWidget* w = control(window, field))
            w->setAccessibleName(QString::fromLatin1(name));

    // Tab leaves the grid and the texts instead of moving inside them.
    if (auto* grid = control<QAbstractItemView>(window, "DBGrid1")) {
        grid->setTabKeyNavigation(false);
        keepCurrentItemWhileFocused(grid);
    }
    installAccessibleFocus();
    // A tab strip takes Tab only where the desktop asks Tab to reach every
    // control (not so under X11); the author tabs are reached in any case.
    if (QWidget* tabs = control(window, "TabSetAuthor"))
        tabs->setFocusPolicy(Qt::StrongFocus);
    for (const char* name : {"EditSummary", "MemoBioEmail"})
        if (auto* text = control<QPlainTextEdit>(window, name))
            text->setTabChangesFocus(true);
    // Their style shows the focus faintly or not at all.
    for (const char* name : {"EditSummary", "MemoBioEmail", "DBGrid1", "TabSetAuthor"})
        if (QWidget* w = control(window, name))
            showFocusVisibly(w);
}

} // namespace vantry
