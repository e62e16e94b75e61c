#pragma once
#include "core/Settings.h"
#include "data/AuthorDirectory.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMimeData;
class QWidget;

namespace vantry {

class ArticleListHost;

// Citations of the main window's list: Copy citation and the three exports on
// its menu, the clipboard's formats and the export file.
class Citations : public QObject {
    Q_OBJECT
public:
    static constexpr size_t CopyLimit = 10000;

    Citations(ArticleListHost& host, QWidget* window, QMenu* menu, const AuthorList& authors, const Settings& settings);

    // The rows chosen in the result list, and whether it is shown.
    void setChosenRows(std::function<std::vector<int>()> chosen, std::function<bool()> shown)
    {
        chosenRows_ = std::move(chosen);
        chosenShown_ = std::move(shown);
    }

    // The current article's citation onto the clipboard.
    void copyCurrent();
    // The citations of the list's `rows` onto the clipboard: the reference lines
    // as text, RIS, BibTeX and CSL JSON under their types. False, after saying
    // why, when there is none or more than CopyLimit.
    bool copyRows(const std::vector<int>& rows);
    // The same data, and with `withDocuments` the rows' PDFs that exist as files.
    QMimeData* mimeData(const std::vector<int>& rows, bool withDocuments);
    // The list's `rows` (the whole list when none are given) into a file the
    // user picks; the format follows the file's ending or filter.
    void exportRows(std::optional<std::vector<int>> rows = std::nullopt);
    // The topic F1 shows for `item` on the open menu; 0 for none.
    int helpTopic(const QAction* item) const;

signals:
    // The current article's citation is on the clipboard.
    void currentCopied();

private:
    ArticleListHost& host_;
    QWidget* window_;
    const AuthorList& authors_;
    const Settings& settings_;
    std::function<std::vector<int>()> chosenRows_;
    std::function<bool()> chosenShown_;
    QAction* copyAction_ = nullptr;
    QAction* exportCurrentAction_ = nullptr;
    QAction* exportChosenAction_ = nullptr;
    QAction* exportAction_ = nullptr;
};

} // namespace vantry
