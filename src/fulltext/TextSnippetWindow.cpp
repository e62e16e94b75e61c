/*
 * Picks the stretch of a fixed number of tokens that best shows a search's instances and copies it
 * with marks around them. Each instance proposes up to two windows, one centred on it and one from
 * the start of its sentence, and windowScore rates them. The winner is then walked token by token
 * through Highlighter, which draws on Coalesced for the next stretch to mark. Instances are
 * expected in ascending offset within a column, since both merging and centring go by the order
 * they come in.
 */
#include "fulltext/TextSnippetWindow.h"

#include <algorithm>

namespace vantry {
namespace {

// Instances overlapping each other in one column, taken as one: [start, end].
struct Coalesced {
    const SnippetSearch* search = nullptr;
    int column = 0;
    size_t next = 0;
    int start = -1, end = -1;

    // Leaves `next` on the first instance that did not overlap, so the following call starts
    // there; start stays -1 once the column has no more. A two-token phrase at 4 gives [4, 5]: an
    // instance at 5 joins it, one at 6 is only adjacent and gets marks of its own.
    void advance()
    {
        start = end = -1;
        for (; next < search->instances.size(); ++next) {
            const SnippetInstance& in = search->instances[next];
            if (in.column != column)
                continue;
            const int last = in.offset - 1 + search->sizes[size_t(in.phrase)];
            if (start < 0) {
                start = in.offset;
                end = last;
            } else if (in.offset <= end) {
                end = std::max(end, last);
            } else {
                break;
            }
        }
    }
};

// The tokens that begin a sentence: the first, and each after a '.' or ':' and blanks.
std::vector<int> sentenceStarts(const SnippetColumn& column)
{
    std::vector<int> firsts;
    for (size_t position = 0; position < column.tokens.size(); ++position) {
        if (position == 0) {
            firsts.push_back(0);
            continue;
        }
        const int start = column.tokens[position].first;
        int i = start - 1;
        char c = 0;
        for (; i >= 0; --i) {
            c = column.text[i];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
        }
        // At least one blank must lie between the stop and the token, so the 14 in "3.14" begins
        // no sentence.
        if (i != start - 1 && (c == '.' || c == ':'))
            firsts.push_back(int(position));
    }
    return firsts;
}

// A window of `tokens` from `from`: 1000 for the first instance of each group,
// 1 for each further one; and where to start it so that its instances sit in the middle.
int windowScore(const SnippetSearch& search, int columnSize, int column, int from, int tokens, int* adjusted)
{
    std::vector<bool> seen(search.sizes.size(), false);
    // Exclusive end, widened to 64 bits so that the sum cannot overflow.
    const qint64 end = qint64(from) + tokens;
    int score = 0, first = -1, last = 0;
    for (const SnippetInstance& in : search.instances) {
        if (in.column != column || in.offset < from || in.offset >= end)
            continue;
        const auto group = size_t(search.groups[size_t(in.phrase)]);
        // Two groups with three instances score 1000 + 1000 + 1 = 2001.
        score += seen[group] ? 1 : 1000;
        seen[group] = true;
        if (first < 0)
            first = in.offset;
        last = in.offset + search.sizes[size_t(in.phrase)];
    }
    if (adjusted) {
        // With 16 tokens and a single word at 40, first is 40 and last 41, so the start is 40 - 15
        // / 2 = 33. In a column of 45 tokens that would overrun and becomes 29; a column shorter
        // than the window starts at 0.
        qint64 start = first - (tokens - (last - first)) / 2;
        if (start + tokens > columnSize)
            start = columnSize - tokens;
        *adjusted = int(std::max<qint64>(start, 0));
    }
    return score;
}

// Copies the window's text, the coalesced instances in marks.
struct Highlighter {
    int rangeStart = 0, rangeEnd = 0;
    const SnippetMarks* marks = nullptr;
    QByteArrayView text;
    Coalesced iter;
    // Byte offset in `text` up to which output is done; it only moves forward, so gaps between
    // tokens are copied along with the next token.
    int copied = 0;
    std::string out;

    void copyTo(int offset)
    {
        out.append(text.data() + copied, size_t(offset - copied));
        copied = offset;
    }

    void token(int position, int start, int end)
    {
        const bool ranged = rangeEnd > 0;
        if (ranged && (position < rangeStart || position > rangeEnd))
            return;
        // Drops the text before the window. A window from token 0 skips this and keeps whatever
        // precedes the first token.
        if (ranged && rangeStart && position == rangeStart)
            copied = start;
        if (position == iter.start) {
            copyTo(start);
            out += marks->open;
        }
        if (position == iter.end) {
            if (rangeEnd && iter.start < rangeStart)
                out += marks->open;
            copyTo(end);
            out += marks->close;
            iter.advance();
        }
        if (ranged && position == rangeEnd) {
            copyTo(end);
            // The window ends inside a marked stretch, so its mark is closed here to keep the
            // marks paired.
            if (position >= iter.start && position < iter.end)
                out += marks->close;
        }
    }
};

} // namespace

// A negative `wanted` considers every column. Returns false, with `out` untouched, when an
// instance lies beyond its column's size, as the tokens and the instances then disagree. Without
// any instance the text's beginning is used, and a missing column gives an empty snippet and true.
bool snippetWindow(const SnippetSearch& search, const std::vector<SnippetColumn>& columns, int wanted,
                   const SnippetMarks& marks, std::string& out)
{
    const int tokens = marks.tokens;
    int bestColumn = wanted >= 0 ? wanted : 0;
    int bestStart = 0, bestScore = 0, columnSize = 0;
    for (const SnippetColumn& c : columns) {
        if (wanted >= 0 && wanted != c.column)
            continue;
        const std::vector<int> firsts = sentenceStarts(c);
        for (const SnippetInstance& in : search.instances) {
            if (in.column != c.column)
                continue;
            if (in.offset > c.size)
                return false;
            int adjusted = 0;
            int score = windowScore(search, c.size, c.column, in.offset, tokens, &adjusted);
            // Strictly greater, so the earliest candidate wins a tie.
            if (score > bestScore) {
                bestScore = score;
                bestColumn = c.column;
                bestStart = adjusted;
                columnSize = c.size;
            }
            // Or from the start of its sentence, a little better where it fits.
            if (!firsts.empty() && c.size > tokens) {
                size_t s = 0;
                while (s + 1 < firsts.size() && firsts[s + 1] <= in.offset)
                    ++s;
                if (firsts[s] < in.offset) {
                    // The bonus stays below 1000, so it can outweigh repeats but not the loss of a
                    // whole group.
                    score = windowScore(search, c.size, c.column, firsts[s], tokens, nullptr) + (firsts[s] == 0 ? 120 : 100);
                    if (score > bestScore) {
                        bestScore = score;
                        bestColumn = c.column;
                        bestStart = firsts[s];
                        columnSize = c.size;
                    }
                }
            }
        }
    }
    out.clear();
    const auto best = std::find_if(columns.cbegin(), columns.cend(), [&](const SnippetColumn& c) { return c.column == bestColumn; });
    if (best == columns.cend())
        return true;
    if (columnSize == 0)
        columnSize = best->size;
    Highlighter h;
    h.marks = &marks;
    h.text = best->text;
    h.iter.search = &search;
    h.iter.column = bestColumn;
    h.iter.advance();
    h.rangeStart = bestStart;
    // Inclusive: a start of 33 with 16 tokens ends at 48.
    h.rangeEnd = bestStart + tokens - 1;
    if (bestStart > 0)
        h.out += marks.ellipsis;
    // Stretches that begin before the window are passed over; otherwise the iterator would wait at
    // a start that is never reached and hold back the later ones.
    while (h.iter.start >= 0 && h.iter.start < bestStart)
        h.iter.advance();
    for (size_t position = 0; position < best->tokens.size(); ++position)
        h.token(int(position), best->tokens[position].first, best->tokens[position].second);
    // Once the window holds the last token, the text behind it, such as a final full stop, is
    // copied too. With 20 tokens and a window of 16, a start of 4 reaches token 19 and takes the
    // tail; a start of 3 ends in the ellipsis.
    if (h.rangeEnd >= columnSize - 1)
        h.copyTo(int(best->text.size()));
    else
        h.out += marks.ellipsis;
    out = std::move(h.out);
    return true;
}

} // namespace vantry
