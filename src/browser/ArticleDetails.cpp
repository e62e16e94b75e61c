/*
 * Reads what the window shows of the current article beyond its own fields and passes it to a
 * display piece by piece. The display may be a RecordedArticleDetails, which stores the calls;
 * replayOn later makes them again on another display in the same order.
 */
#include "browser/ArticleDetails.h"
#include "data/Query.h"
#include "data/Statements.h"

namespace vantry {

void readArticleDetails(Query& articles, Query& keywords, const AuthorList& authors, ListKind kind,
                        ArticleDetailsDisplay& display)
{
    // Opened before the display is touched, so a failure here leaves the old article's details
    // standing.
    keywords.openWith(articleKeywordsStatement(articles.fieldInt(QStringLiteral("Article ID"))));

    const QString format = kind == ListKind::FindMatches    ? QStringLiteral("Find Match %1/%2")
                           : kind == ListKind::QueryMatches ? QStringLiteral("Query Match %1/%2")
                                                            : QStringLiteral("Article %1/%2");
    display.showStatus(format.arg(recordPosition(&articles)).arg(articles.rowCount()));
    display.showDiskLabels(articles.fieldText(QStringLiteral("Article Type")) == QLatin1String("Disk"));

    display.clearAuthorTabs();
    qint32 first = 0;
    for (const char* field : {"Author 1", "Author 2", "Author 3"}) {
        const qint32 id = articles.fieldInt(QString::fromLatin1(field));
        // Author numbers 12, 0, 7 give one tab, for author 12.
        if (id <= 0)
            break; // a later author is not looked at
        display.addAuthorTab(authorNameOf(authors, id));
        if (first == 0)
            first = id;
    }
    if (first > 0)
        display.showFirstAuthor(authorNameOf(authors, first), authorEntryOf(authors, first).bio);
    else
        display.showNoAuthor();
}

void RecordedArticleDetails::replayOn(ArticleDetailsDisplay& display) const
{
    display.showStatus(status_);
    display.showDiskLabels(disk_);
    display.clearAuthorTabs();
    for (const QString& name : tabs_)
        display.addAuthorTab(name);
    // No tabs means no author: readArticleDetails adds a tab for each author number above 0 and
    // shows the first of them.
    if (tabs_.isEmpty())
        display.showNoAuthor();
    else
        display.showFirstAuthor(author_, biography_);
}

} // namespace vantry
