#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// The criteria of the query dialog as the statement builder reads them.
struct QueryCriteria {
    bool type = false, issue = false, author = false, keyword = false, search = false;
    QString typeText;
    QString issueText;  // the number box's text
    qint64 authorId = 0; // the id of the chosen author, kept apart from the name
    QString keywordText;
    QString searchText;
};

struct BuiltStatement {
    QStringList lines;
    bool narrows = false; // true when at least one criterion narrows the articles
};

// The article statement for the criteria, line by line as the dialog shows it.
BuiltStatement buildQueryStatement(const QueryCriteria& criteria);

// The text inside a double-quoted string value of the local SQL: a double
// quote is doubled, nothing else changes (% and _ keep their wildcard meaning).
QString quotedValueText(const QString& value);

// The condition that picks every spelling of a chosen keyword: the list shows
// one spelling for all that differ only in letter case. LIKE ignores case; a
// keyword holding a wildcard sign or the escape sign gets an ESCAPE clause.
QString keywordCondition(const QString& keyword);

// The issue as the statement writes it: the number box's text when it is a whole
// number, which the dialog guarantees while the tick is set, else its value.
QString issueLiteral(const QString& issueText);

// The number box's text read as a whole number; 0 when it is not one.
int wholeNumberOf(const QString& text);

} // namespace vantry
