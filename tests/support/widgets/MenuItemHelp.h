#pragma once
// F1 on an item of the main window's popup menu, the menu opened from the "?"
// button as a person does; gives the help topics asked for.
#include "FakeHelpViewer.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vantry::testing {

inline QList<int> helpOfMenuItem(QWidget* mainWindow, const char* actionName)
{
    FakeHelpViewer help;
    auto* menu = mainWindow->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    QAction* action = mainWindow->findChild<QAction*>(QString::fromLatin1(actionName));
    auto* button = mainWindow->findChild<QToolButton*>(QStringLiteral("HelpButton"));
    if (!menu || !action || !button)
        return {-1};
    QTimer::singleShot(0, menu, [menu, action] {
        auto closeAnyway = qScopeGuard([menu] { menu->close(); }); // the menu's loop ends whatever happens
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_F1);
        QTRY_VERIFY(!menu->isVisible());
    });
    button->click();
    return help.contexts;
}

} // namespace vantry::testing
