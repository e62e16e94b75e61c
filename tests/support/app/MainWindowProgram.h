#pragma once
#include "RunningProgram.h"
#include "app/Startup.h"
#include "browser/MainWindow.h"
#include "collection/CollectionWriter.h"
#include "query/QueryDialog.h"

#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

// The main window's tests: a small collection and the program started on it.
namespace vantry::testing {

// Six articles of five types over three issues, five authors, keywords in mixed case.
CollectionData smallCollection();

// A program directory with a collection; the program runs in it and is torn down afterwards.
class MainWindowProgram : public RunningProgram {
public:
    // `settings`: a settings file with LastIssue=2, which shows View and Source.
    explicit MainWindowProgram(const CollectionData& data, const QStringList& arguments = {}, bool settings = false);
    ~MainWindowProgram() { stop(); }
    void start() { RunningProgram::start(dir.path(), prepared); }

    QString status() const { return child<QLabel>("StatusLabel")->text(); }
    QTabBar* tabs() const { return child<QTabBar>("TabSetAuthor"); }
    QStringList tabCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < tabs()->count(); ++i)
            captions.append(tabs()->tabText(i));
        return captions;
    }
    void click(const char* name) { child<QToolButton>(name)->click(); }
    MainWindow* form() const { return started.mainWindow; }
    QueryDialog* dialog() const { return started.queryDialog; }

    QTemporaryDir dir;
    QStringList prepared;
};

// Answers the query dialog once it is shown.
void answerQueryDialog(QueryDialog* dialog, const std::function<void(QueryDialog*)>& fill);
void chooseType(QueryDialog* dialog, const QString& type);
void pressOk(QueryDialog* dialog);

} // namespace vantry::testing
