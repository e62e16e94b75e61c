#pragma once
// A query dialog over a small keyword table, with fake boxes, for the tests of
// its controls and its keyword list.
#include "FakeMessageBoxes.h"
#include "FixtureCollection.h"
#include "data/AuthorDirectory.h"
#include "query/QueryDialog.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTest>

#include <memory>

namespace vantry::testing {

class QueryDialogFixture : public QObject {
protected:
    static AuthorList authors()
    {
        return {makeAuthorEntry(QStringLiteral("Zed Last"), 1), makeAuthorEntry(QStringLiteral("ann early"), 2),
                makeAuthorEntry(QStringLiteral("Bob Middle"), 3),
                // Longer than the padded field and ending in a digit, as the id does.
                makeAuthorEntry(QString(99, QLatin1Char('N')) + QLatin1Char('7'), 4)};
    }
    static int dpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()); }

    void setUpDialog()
    {
        boxes = std::make_unique<FakeMessageBoxes>();
        fixture = std::make_unique<FixtureCollection>();
        fixture->writeKeywords({{1, QStringLiteral("Zeta")}, {1, QStringLiteral("alpha")}, {2, QStringLiteral("Beta")}});
        dlg = std::make_unique<QueryDialog>(authors(), fixture->path());
    }
    void tearDownDialog()
    {
        dlg.reset();
        fixture.reset();
        boxes.reset();
    }

    template <class T>
    T* child(const char* name)
    {
        T* widget = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void showDialog()
    {
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }

    std::unique_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<FixtureCollection> fixture;
    std::unique_ptr<QueryDialog> dlg;
};

} // namespace vantry::testing
