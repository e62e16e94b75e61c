#pragma once
#include "browser/ArticleDetails.h"

#include <functional>

class QWidget;

namespace vantry {

class Query;

// What Find, the citations and the result list see of the main window: the
// list it shows, the row it stands on, and moving it.
class ArticleListHost {
public:
    // The list shown, open or closed.
    virtual Query& currentList() = 0;
    virtual ListKind currentListKind() const = 0;
    // The row shown, 0-based; -1 for none.
    virtual int currentRow() const = 0;
    // Stands the list on `row` and shows that article.
    virtual void moveTo(int row) = 0;
    // Opens the list anew with `open`, standing on `row`; a failure is said
    // and leaves the list closed.
    virtual void showList(ListKind kind, const std::function<void(Query&)>& open, int row = 0) = 0;
    // Gives a window of a feature its first place, beside the main window.
    virtual void placeBeside(QWidget* window) = 0;

protected:
    ~ArticleListHost() = default;
};

} // namespace vantry
