#pragma once
#include <QByteArrayView>

#include <string>
#include <vector>

namespace vantry {

// One column of a row as the tokenizer sees it: its text, the byte range of
// each token in order (their place is their position), and its length in
// tokens as the index keeps it.
struct SnippetColumn {
    int column = 0;
    QByteArrayView text;
    std::vector<std::pair<int, int>> tokens; // [start, end) in text
    int size = 0;
};

// A search's instances in the row, ordered by column, offset, then phrase as
// the engine lists them; each phrase's length in tokens and its group.
struct SnippetInstance {
    int phrase, column, offset;
};
struct SnippetSearch {
    std::vector<SnippetInstance> instances;
    std::vector<int> sizes;
    std::vector<int> groups; // a phrase's first instance in a window counts once per group
};

struct SnippetMarks {
    std::string open, close, ellipsis;
    int tokens = 16;
};

// The window the engine's snippet() shows for this row, `wanted` the column
// (-1: any of `columns`), its instances marked. Empty text when `columns`
// lacks the chosen one; false when an instance lies past its column's end.
bool snippetWindow(const SnippetSearch& search, const std::vector<SnippetColumn>& columns, int wanted,
                   const SnippetMarks& marks, std::string& out);

} // namespace vantry
