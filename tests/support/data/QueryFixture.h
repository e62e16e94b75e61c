#pragma once
#include "FixtureCollection.h"
#include "core/QueryStatement.h"

#include <QList>
#include <QString>
#include <QStringList>

// A small collection for the statement builder's tests and what its criteria must find.
namespace vantry::testing::queryfixture {

// Criteria with the boxes ticked that `ticks` names (T type, I issue, A author,
// K keyword, S search) and fixed texts behind every box.
QueryCriteria make(const QString& ticks);

inline const QString LongKeyword = QString(200, QLatin1Char('x')) + QStringLiteral("Tail");

QList<FixtureArticle> articles();
QList<FixtureKeyword> keywords();

struct Fixture {
    FixtureCollection collection;
    Fixture();
};

// The article ids the criteria mean, each article once. A picked keyword
// matches every spelling of it that differs only in letter case.
QList<int> expectedIds(const QueryCriteria& c, int authorId);
// Runs the statement; the ids in result order, checked to follow issue and page.
QList<int> runIds(const QString& dir, const QStringList& lines);

} // namespace vantry::testing::queryfixture
