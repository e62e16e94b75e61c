#pragma once
#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace vantry {

class Connection;

// The text index's own tokenizer, with the arguments of its table, taken from
// the connection's full-text engine: what it folds a text to is what the
// index holds and what a search looks for.
class IndexTokenizer {
public:
    // Null when TEXT.DB's table is not the one the tool writes (another
    // tokenizer could fold otherwise) or the engine refuses.
    static std::unique_ptr<IndexTokenizer> open(Connection& connection);
    ~IndexTokenizer();
    IndexTokenizer(const IndexTokenizer&) = delete;
    IndexTokenizer& operator=(const IndexTokenizer&) = delete;

    struct Token {
        QByteArray text; // folded, cut as the index cuts a token
        int start = 0;   // its bytes in the text tokenized
        int end = 0;
    };
    // The tokens of `text` as a search (`query`, a prefix when `prefix`) or as
    // a document is tokenized; false when the engine fails.
    bool tokenize(QByteArrayView text, bool query, bool prefix, std::vector<Token>& tokens) const;

private:
    struct Engine;
    explicit IndexTokenizer(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> engine_;
};

} // namespace vantry
