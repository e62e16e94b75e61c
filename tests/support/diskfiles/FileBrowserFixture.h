#pragma once
// The disk-file browser over a small source directory, with fake boxes and
// dialogs, for the tests of its lists, views and copies.
#include "FakeDialogs.h"
#include "FakeMessageBoxes.h"
#include "diskfiles/DiskFileBrowser.h"
#include "diskfiles/SourceViewer.h"

#include <QListWidget>
#include <QObject>
#include <QTemporaryDir>

#include <ctime>
#include <functional>
#include <memory>

namespace vantry::testing {

struct timespec mtimeOf(const QString& name);

// Runs f once the widget the program shows modally is visible (polled from the
// nested event loop); f must close it. A watch still waiting when the fixture
// goes down is dropped with it, so it never fires into the next test.
void whenVisible(std::function<QWidget*()> find, std::function<void(QWidget*)> f);

// What the viewer showed at one moment.
struct ViewerState {
    QString caption, text, hint;
    int remaining, nextIndex;
    bool visible;
};

class FileBrowserFixture : public QObject {
protected:
    // ISSUE07/GRIDS with a.txt, B.PAS, c.pas (a fixed time), .hidden and SUB/GRID.DPR.
    void setUpBrowser();
    void tearDownBrowser();

    QListWidget* list() const;
    QStringList listed() const;
    void select(const QList<int>& rows, int current);
    ViewerState viewerState() const;
    // The viewer's state when it opens and after every Next until it closes.
    QList<ViewerState> viewAndStepThrough(QPushButton* view);
    QString srcFile(const QString& name) const { return src_ + '/' + name; }

    QTemporaryDir root_;
    QString src_;
    std::unique_ptr<FakeMessageBoxes> boxes_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<SourceViewer> viewer_;
    std::unique_ptr<DiskFileBrowser> browser_;
};

} // namespace vantry::testing
