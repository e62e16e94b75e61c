#pragma once
#include "BadCollections.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <functional>

// Broken collections, each made from a good one, and how the program must meet them.
namespace vantry::testing {

inline const QByteArray ArticleSchema = R"(CREATE TABLE ARTICLE ("Article ID" INTEGER, "Article Type" TEXT, "Directory" TEXT,)"
                                 R"( "Title" TEXT, "Author 1" INTEGER, "Author 2" INTEGER, "Author 3" INTEGER,)"
                                 R"( "Issue #" INTEGER, "Page Number" INTEGER, "Summary" TEXT))";
inline const QByteArray AuthorSchema = R"(CREATE TABLE AUTHOR ("AUTHOR ID" INTEGER, "NAME" TEXT, "Bio & E-mail address" TEXT))";
inline const QByteArray KeywordSchema = R"(CREATE TABLE KEYWORD ("Article ID" INTEGER, "Keyword" TEXT))";
inline const QByteArray ArticleIndex = R"(CREATE INDEX ARTICLE_ISSUE_PAGE ON ARTICLE ("Issue #", "Page Number"))";

// A good article row in the column order of ArticleSchema.
QVariantList article(qint64 id, const char* type, qint64 issue, qint64 page, qint64 a1 = 1, qint64 a2 = 0, qint64 a3 = 0);
// A good collection: five articles, three authors, their keywords.
void writeGood(const QString& dir);
// The good tables with these article rows after the good ones.
void articlesFollowedBy(const QString& dir, const QList<QVariantList>& bad, const QByteArray& schema = ArticleSchema);

// How start-up ends for a collection.
enum class StartUp {
    Clean,    // no message at all
    Reported, // the default error report once; the window runs without an article
    Ends,     // an error box, then the program ends
};

struct BadCase {
    std::function<void(const QString& dir)> make; // on a good collection
    StartUp startUp;
    bool quiet;         // no message at any time
    QString mentioned;  // a message names this (empty: no check)
};

// Every case by name.
QMap<QString, BadCase> badCases();

} // namespace vantry::testing
