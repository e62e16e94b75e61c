#pragma once
#include "core/Citation.h"
#include "data/AuthorDirectory.h"
#include "data/Statement.h"

#include <memory>

namespace vantry {

class Connection;
class Query;

// The articles of an open article query as references: the row's fields, its authors
// named from `authors`, its keywords from KEYWORD in the main window's order. One
// statement for the keywords serves every row read.
class CitedArticleReader {
public:
    CitedArticleReader(const Query& query, const AuthorList& authors);
    ~CitedArticleReader();
    CitedArticleReader(const CitedArticleReader&) = delete;
    CitedArticleReader& operator=(const CitedArticleReader&) = delete;

    // An author id the directory does not hold is left out rather than failing the
    // reference. Raises Error when the row or its keywords cannot be read.
    CitedArticle at(int row);

private:
    const Query& query_;
    const AuthorList& authors_;
    std::shared_ptr<Connection> connection_;
    Statement keywords_;
};

// The article of `row` of an open article query, as CitedArticleReader reads it.
CitedArticle citedArticleAt(const Query& query, int row, const AuthorList& authors);

} // namespace vantry
