#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// The criteria of the query dialog as the statement builder reads them.
struct QueryCriteria {
    bool type = false, issue = false, author = false, keyword = false, search = false;
    QString typeText;
    QString issueText;  // the number box's text
    QString authorItem; // the full AuthorEntry text of the chosen author
    QString keywordText;
    QString searchText;
};

struct BuiltStatement {
    QStringList lines;
    bool flag = false; // true when at least one criterion narrows the articles
};

// The article statement for the criteria, line by line as the dialog shows it.
BuiltStatement buildQueryStatement(const QueryCriteria& criteria);

// The text inside a double-quoted string value of the local SQL: a double
// quote is doubled, nothing else changes (% and _ keep their wildcard meaning).
QString quotedValueText(const QString& value);

// The author id written for an AuthorEntry text: characters 65 to 74, or,
// when those are not a whole number (a name longer than 64 characters), the
// digits that end the text.
QString authorIdOfItem(const QString& authorItem);

// The number box's text read as a whole number; 0 when it is not one.
int wholeNumberOf(const QString& text);

} // namespace vantry
