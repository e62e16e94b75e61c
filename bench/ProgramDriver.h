#pragma once
#include "widgets/Dialogs.h"
#include "widgets/MessageBoxes.h"

#include <QList>
#include <QString>

#include <functional>

namespace vantry {
class MainWindow;
class QueryDialog;
}

namespace vantry::bench {

// Records every message box instead of showing it; confirmations are answered Yes.
// Installs itself for its lifetime.
class RecordingBoxes final : public MessageBoxes {
public:
    RecordingBoxes() { MessageBoxes::install(this); }
    ~RecordingBoxes() override { MessageBoxes::install(nullptr); }
    BoxAnswer show(const BoxRequest& request) override;
    const QList<BoxRequest>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    QList<BoxRequest> shown_;
};

// The directory choice answers with a set directory; font and print dialogs are cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() { Dialogs::install(this); }
    ~ScriptedDialogs() override { Dialogs::install(nullptr); }
    void setDirectory(const QString& directory) { directory_ = directory; }
    QString chooseDirectory(QWidget*, const QString&, const QString&, int) override { return directory_; }
    QString openDirectory(QWidget*, const QString&, const QString&) override { return directory_; }
    std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, QString&) override { return {}; }

private:
    QString directory_;
};

// Start-up on the directory up to the first article shown, with the main window
// shown; the windows are deleted afterwards (not timed). Milliseconds.
double timeStartUp(const QString& dir);

// The program started on a directory, its main window shown, for the commands below.
class ProgramSession {
public:
    explicit ProgramSession(const QString& dir);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    MainWindow* form() const { return form_; }
    QueryDialog* queryDialog() const { return queryDialog_; }
    QString status() const;

    // A click on a tool-bar button, timed up to the end of its handler.
    double click(const char* buttonName);
    // The same, timed up to the window repainted as well.
    double clickAndPaint(const char* buttonName);
    // A click on author tab `tab` (0-based), timed up to the window repainted; false without that tab.
    bool hasAuthorTab(int tab) const;
    double selectAuthorTabAndPaint(int tab);
    // The Article ID the window shows.
    QString shownArticleId() const;
    // Query: `fill` sets the criteria in the shown dialog; timed from the press of
    // OK to the end of the Query command (the refresh done).
    double query(const std::function<void(QueryDialog*)>& fill);
    void clear();

private:
    MainWindow* form_ = nullptr;
    QueryDialog* queryDialog_ = nullptr;
};

void chooseArticleType(QueryDialog* dialog, const QString& type);
void typeKeywordSearch(QueryDialog* dialog, const QString& text);

// A fresh program on `dir`, its window shown; after `idleMs` of its event loop
// running, the first Query click, timed until the dialog is shown with its
// keyword list (whose count `keywords` gets), then the dialog cancelled.
// `bytes` gets what the process read from the window shown to the dialog shown.
double timeFirstQueryClick(const QString& dir, int idleMs, int& keywords, long long& bytes);

// The disk file browser on `sourceDir` with every file selected, Copy pressed and
// the directory choice answered with `targetDir`: timed around the click.
double timeBrowserCopy(ScriptedDialogs& dialogs, const QString& sourceDir, const QString& targetDir);

// The disk file browser on the file's directory with the file selected and View
// pressed: timed from the click until the viewer is shown with the file and painted.
double timeBrowserView(const QString& fileName, qsizetype& shownCharacters);

// Lets posted events (deferred deletes, repaints) run, outside any timing.
void settle();
// The same once `window` is the active window (bounded wait).
void settleShownWindow(QWidget* window);

} // namespace vantry::bench
