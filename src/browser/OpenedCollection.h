#pragma once
#include "browser/ArticleDetails.h"
#include "core/Settings.h"
#include "data/AuthorDirectory.h"
#include "data/Query.h"

#include <QString>

#include <memory>
#include <optional>

namespace vantry {

// What start-up hands the main window: the places, the settings, the author
// directory and the article query opened on its first article, read. Without
// an author directory the queries are neither pointed at the tables nor opened.
struct OpenedCollection {
    QString programDir; // the help file, the source disks' relative paths
    QString databaseDir;
    std::optional<Settings> settings; // none without a settings file
    AuthorList authors;
    std::unique_ptr<Query> articles = std::make_unique<Query>();
    std::unique_ptr<Query> keywords = std::make_unique<Query>();
    std::optional<RecordedArticleDetails> firstArticle; // set once the articles are open
    bool hiddenFields = false;                          // the "$QWKZ" switch
    bool textIndex = false;                             // Find is offered
};

} // namespace vantry
