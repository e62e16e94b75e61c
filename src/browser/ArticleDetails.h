#pragma once
#include "data/AuthorDirectory.h"

#include <QByteArray>
#include <QString>

namespace vantry {

class Query;

// What the list the main window shows is: every article, a query's matches or Find's.
enum class ListKind { WholeList, QueryMatches, FindMatches };

// Where the refresh puts what it reads of the current article beyond its own
// fields: the main window, or a record of it made before there is one.
class ArticleDetailsDisplay {
public:
    virtual void showStatus(const QString& text) = 0;
    // "Disk" rows have a file size and a file description.
    virtual void showDiskLabels(bool disk) = 0;
    virtual void clearAuthorTabs() = 0;
    virtual void addAuthorTab(const QString& name) = 0;
    // The first tab chosen and its author shown; without a tab, no author.
    virtual void showFirstAuthor(const QString& name, const QByteArray& biography) = 0;
    virtual void showNoAuthor() = 0;

protected:
    ~ArticleDetailsDisplay() = default;
};

// The refresh of every move, open and close: the current row's keywords into
// `keywords`, then the status line, the labels and the author tabs, in that
// order. A failure leaves the display as far as it got and is thrown on.
void readArticleDetails(Query& articles, Query& keywords, const AuthorList& authors, ListKind kind,
                        ArticleDetailsDisplay& display);

// The same kept for later: start-up reads the first article before it makes the window.
class RecordedArticleDetails final : public ArticleDetailsDisplay {
public:
    void showStatus(const QString& text) override { status_ = text; }
    void showDiskLabels(bool disk) override { disk_ = disk; }
    void clearAuthorTabs() override { tabs_.clear(); }
    void addAuthorTab(const QString& name) override { tabs_.append(name); }
    void showFirstAuthor(const QString& name, const QByteArray& biography) override
    {
        author_ = name;
        biography_ = biography;
    }
    void showNoAuthor() override
    {
        author_.clear();
        biography_.clear();
    }
    void replayOn(ArticleDetailsDisplay& display) const;

private:
    QString status_;
    bool disk_ = false;
    QStringList tabs_;
    QString author_;
    QByteArray biography_;
};

} // namespace vantry
