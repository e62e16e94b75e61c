#include "fulltext/TextSnippets.h"
#include "data/Connection.h"
#include "fulltext/TextIndex.h"
#include "fulltext/TextTerms.h"
#include "platform/Error.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace vantry {
namespace {

const QString Context = QStringLiteral("Text index");

// The query's instances in the current row, read once: phrase, column, offset.
struct Instance {
    int phrase, column, offset;
};

struct Row {
    const Fts5ExtensionApi* api;
    Fts5Context* fts;
    std::vector<Instance> instances;
    std::vector<int> sizes;  // tokens per phrase
    std::vector<int> groups; // group per phrase
};

// Instances overlapping each other in one column, taken as one: [start, end].
struct Coalesced {
    const Row* row = nullptr;
    int column = 0;
    size_t next = 0;
    int start = -1, end = -1;

    void advance()
    {
        start = end = -1;
        for (; next < row->instances.size(); ++next) {
            const Instance& in = row->instances[next];
            if (in.column != column)
                continue;
            const int last = in.offset - 1 + row->sizes[size_t(in.phrase)];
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
struct SentenceFinder {
    const char* text = nullptr;
    int position = 0;
    std::vector<int> firsts;
};

int findSentences(void* context, int flags, const char*, int, int start, int)
{
    auto* finder = static_cast<SentenceFinder*>(context);
    if (flags & FTS5_TOKEN_COLOCATED)
        return SQLITE_OK;
    if (finder->position == 0) {
        finder->firsts.push_back(0);
    } else {
        int i = start - 1;
        char c = 0;
        for (; i >= 0; --i) {
            c = finder->text[i];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
        }
        if (i != start - 1 && (c == '.' || c == ':'))
            finder->firsts.push_back(finder->position);
    }
    ++finder->position;
    return SQLITE_OK;
}

// A window of `tokens` from `from`: 1000 for the first instance of each group,
// 1 for each further one; and where to start it so that its instances sit in the middle.
int windowScore(const Row& row, int columnSize, int column, int from, int tokens, int* adjusted)
{
    std::vector<bool> seen(row.sizes.size(), false);
    const qint64 end = qint64(from) + tokens;
    int score = 0, first = -1, last = 0;
    for (const Instance& in : row.instances) {
        if (in.column != column || in.offset < from || in.offset >= end)
            continue;
        const auto group = size_t(row.groups[size_t(in.phrase)]);
        score += seen[group] ? 1 : 1000;
        seen[group] = true;
        if (first < 0)
            first = in.offset;
        last = in.offset + row.sizes[size_t(in.phrase)];
    }
    if (adjusted) {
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
    std::string open, close;
    const char* text = nullptr;
    Coalesced iter;
    int position = 0;
    int copied = 0;
    std::string out;

    void copyTo(int offset)
    {
        out.append(text + copied, size_t(offset - copied));
        copied = offset;
    }
};

int highlightToken(void* context, int flags, const char*, int, int start, int end)
{
    auto* h = static_cast<Highlighter*>(context);
    if (flags & FTS5_TOKEN_COLOCATED)
        return SQLITE_OK;
    const int position = h->position++;
    const bool ranged = h->rangeEnd > 0;
    if (ranged && (position < h->rangeStart || position > h->rangeEnd))
        return SQLITE_OK;
    if (ranged && h->rangeStart && position == h->rangeStart)
        h->copied = start;
    if (position == h->iter.start) {
        h->copyTo(start);
        h->out += h->open;
    }
    if (position == h->iter.end) {
        if (h->rangeEnd && h->iter.start < h->rangeStart)
            h->out += h->open;
        h->copyTo(end);
        h->out += h->close;
        h->iter.advance();
    }
    if (ranged && position == h->rangeEnd) {
        h->copyTo(end);
        if (position >= h->iter.start && position < h->iter.end)
            h->out += h->close;
    }
    return SQLITE_OK;
}

std::string text(sqlite3_value* value)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return t ? std::string(t) : std::string();
}

// The engine's snippet(), the instances of a group scoring as those of one phrase.
int snippetOf(Row& row, sqlite3_value** values, std::string& result)
{
    const Fts5ExtensionApi* api = row.api;
    Fts5Context* fts = row.fts;
    const int wanted = sqlite3_value_int(values[0]);
    const std::string ellipsis = text(values[3]);
    const int tokens = sqlite3_value_int(values[4]);
    Highlighter h;
    h.open = text(values[1]);
    h.close = text(values[2]);

    int bestColumn = wanted >= 0 ? wanted : 0;
    int bestStart = 0, bestScore = 0, columnSize = 0;
    int rc = SQLITE_OK;
    const int columns = api->xColumnCount(fts);
    for (int column = 0; column < columns; ++column) {
        if (wanted >= 0 && wanted != column)
            continue;
        SentenceFinder finder;
        int bytes = 0;
        if ((rc = api->xColumnText(fts, column, &finder.text, &bytes)) != SQLITE_OK)
            return rc;
        if ((rc = api->xTokenize(fts, finder.text, bytes, &finder, findSentences)) != SQLITE_OK)
            return rc;
        int size = 0;
        if ((rc = api->xColumnSize(fts, column, &size)) != SQLITE_OK)
            return rc;
        for (const Instance& in : row.instances) {
            if (in.column != column)
                continue;
            if (in.offset > size)
                return SQLITE_CORRUPT_VTAB;
            int adjusted = 0;
            int score = windowScore(row, size, column, in.offset, tokens, &adjusted);
            if (score > bestScore) {
                bestScore = score;
                bestColumn = column;
                bestStart = adjusted;
                columnSize = size;
            }
            // Or from the start of its sentence, a little better where it fits.
            if (!finder.firsts.empty() && size > tokens) {
                size_t s = 0;
                while (s + 1 < finder.firsts.size() && finder.firsts[s + 1] <= in.offset)
                    ++s;
                if (finder.firsts[s] < in.offset) {
                    score = windowScore(row, size, column, finder.firsts[s], tokens, nullptr);
                    score += finder.firsts[s] == 0 ? 120 : 100;
                    if (score > bestScore) {
                        bestScore = score;
                        bestColumn = column;
                        bestStart = finder.firsts[s];
                        columnSize = size;
                    }
                }
            }
        }
    }
    int bytes = 0;
    if ((rc = api->xColumnText(fts, bestColumn, &h.text, &bytes)) != SQLITE_OK)
        return rc;
    if (columnSize == 0 && (rc = api->xColumnSize(fts, bestColumn, &columnSize)) != SQLITE_OK)
        return rc;
    if (!h.text)
        return SQLITE_OK;
    h.iter.row = &row;
    h.iter.column = bestColumn;
    h.iter.advance();
    h.rangeStart = bestStart;
    h.rangeEnd = bestStart + tokens - 1;
    if (bestStart > 0)
        h.out += ellipsis;
    while (h.iter.start >= 0 && h.iter.start < bestStart)
        h.iter.advance();
    if ((rc = api->xTokenize(fts, h.text, bytes, &h, highlightToken)) != SQLITE_OK)
        return rc;
    if (h.rangeEnd >= columnSize - 1)
        h.copyTo(bytes);
    else
        h.out += ellipsis;
    result = std::move(h.out);
    return SQLITE_OK;
}

void snippetFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
                     sqlite3_value** values)
{
    if (count != 6) {
        sqlite3_result_error(context, "vantry_snippet: wrong number of arguments", -1);
        return;
    }
    Row row{api, fts, {}, {}, {}};
    const int phrases = api->xPhraseCount(fts);
    for (int p = 0; p < phrases; ++p)
        row.sizes.push_back(api->xPhraseSize(fts, p));
    // Each phrase its own group, unless told otherwise for every one of them.
    const QList<QByteArray> groups = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(values[5]))).split(' ');
    for (int p = 0; p < phrases; ++p) {
        bool ok = groups.size() == phrases;
        const int group = ok ? groups[p].toInt(&ok) : p;
        row.groups.push_back(ok && group >= 0 && group < phrases ? group : p);
    }
    int instances = 0;
    int rc = api->xInstCount(fts, &instances);
    for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
        Instance in{};
        rc = api->xInst(fts, i, &in.phrase, &in.column, &in.offset);
        row.instances.push_back(in);
    }
    std::string result;
    if (rc == SQLITE_OK)
        rc = snippetOf(row, values, result);
    if (rc == SQLITE_OK)
        sqlite3_result_text(context, result.c_str(), int(result.size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_error_code(context, rc);
}

// A term of searchTerms written back as the text the reader typed.
QString unquoted(const QString& term)
{
    QString text = term.mid(1, term.lastIndexOf(QLatin1Char('"')) - 1);
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

QString ftsString(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void registerSnippetFunction(Connection& connection)
{
    connection.attachTable(kTextTable);
    fts5_api* api = nullptr;
    Statement get = connection.prepare(QStringLiteral("SELECT fts5(?1)"));
    get.bindPointer(1, &api, "fts5_api_ptr");
    get.step(Context);
    if (!api || api->xCreateFunction(api, "vantry_snippet", nullptr, snippetFunction, nullptr) != SQLITE_OK)
        throw Error(kind::Database, QStringLiteral("The text index's engine refuses a snippet function"));
}

ExpandedSearch expandPrefixes(Connection& connection, const QStringList& terms, int limit)
{
    QStringList expression, groups;
    int phrases = 0;
    for (int t = 0; t < terms.size(); ++t) {
        const QString& term = terms[t];
        if (!term.endsWith(QLatin1Char('*'))) {
            expression.append(term);
            groups.append(QString::number(phrases++));
            continue;
        }
        const PrefixTerms expansion = termsWithPrefix(connection, unquoted(term), limit);
        if (!expansion.known || !expansion.complete || expansion.terms.isEmpty())
            return {};
        QStringList alternatives;
        for (const QString& word : expansion.terms) {
            alternatives.append(ftsString(word));
            groups.append(QString::number(phrases));
        }
        phrases += int(alternatives.size());
        expression.append(QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    return {expression.join(QStringLiteral(" AND ")), groups.join(QLatin1Char(' '))};
}

} // namespace vantry
