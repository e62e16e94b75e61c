#pragma once
#include "core/QueryStatement.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vantry {

// What the article list holds, as a value: every article, the query dialog's
// criteria, or Find's ranked matches. The statement the dialog shows and the
// one the engine runs are both made from it; nothing reads either back to
// learn what the query is.
struct ArticleQuery {
    enum class Kind { WholeList, Criteria, Ranked };

    Kind kind = Kind::WholeList;
    QueryCriteria criteria;        // Criteria: the dialog's ticks and values
    std::vector<qint64> rankedIds; // Ranked: the articles in rank order
    QString findText;              // Ranked: the words Find looked for
    bool oneLine = false;          // WholeList: the start-up form, on one line

    static ArticleQuery wholeList(bool oneLine = false);
    static ArticleQuery matching(const QueryCriteria& criteria);
    static ArticleQuery ranked(const QString& findText, std::vector<qint64> ids);

    // The dialog's criteria that narrow the list, none for the whole list and Find.
    bool narrows() const;
    // Criteria that read the keyword table (a chosen keyword or a keyword search).
    bool readsKeywords() const;
    // Every article, whatever the form: the whole list, or criteria with no tick.
    bool isEveryArticle() const;
    // Only a type, an issue, both or neither: what the stored counts can count.
    bool isTypeAndIssueOnly() const;

    bool operator==(const ArticleQuery& other) const;
};

// The lines of the statement as the query dialog and the main window show it.
QStringList shownStatement(const ArticleQuery& query);

// The main window's statement of every article, as two lines or as one.
QStringList wholeListLines(bool oneLine = false);

} // namespace vantry
