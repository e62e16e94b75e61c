#include "data/SqlFunctions.h"

#include <QChar>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace vantry {
namespace {

char32_t fold(char32_t c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8 into folded code points; a malformed byte stands for itself.
void decodeFolded(const unsigned char* s, int n, std::u32string& out)
{
    out.clear();
    int i = 0;
    while (i < n) {
        unsigned char b = s[i];
        char32_t c;
        int len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            c = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            c = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((b & 0xF8) == 0xF0 && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80
                   && (s[i + 3] & 0xC0) == 0x80) {
            c = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        } else {
            c = 0xDC00 + b; // keeps malformed bytes distinct from real characters
        }
        out.push_back(fold(c));
        i += len;
    }
}

struct PatternItem {
    enum Kind : unsigned char { Literal, AnyOne, AnyRun } kind;
    char32_t ch;
};

void compilePattern(const std::u32string& p, char32_t escape, std::vector<PatternItem>& out)
{
    out.clear();
    for (size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (escape && c == escape && i + 1 < p.size()) {
            out.push_back({PatternItem::Literal, p[++i]});
        } else if (c == U'%') {
            if (out.empty() || out.back().kind != PatternItem::AnyRun)
                out.push_back({PatternItem::AnyRun, 0});
        } else if (c == U'_') {
            out.push_back({PatternItem::AnyOne, 0});
        } else {
            out.push_back({PatternItem::Literal, c});
        }
    }
}

// How many characters a text needs at least for the pattern to match.
size_t charactersNeeded(const std::vector<PatternItem>& p)
{
    size_t needed = 0;
    for (const PatternItem& item : p)
        needed += item.kind != PatternItem::AnyRun;
    return needed;
}

// `at(i)` gives the text's folded character i.
template <class At>
bool matchItems(const std::vector<PatternItem>& p, size_t needed, size_t n, At at)
{
    // A pattern that needs more characters than the text holds cannot match: no walk.
    if (needed > n)
        return false;
    size_t si = 0, pi = 0;
    size_t starP = std::u32string::npos, starS = 0;
    while (si < n) {
        if (pi < p.size() && p[pi].kind != PatternItem::AnyRun
            && (p[pi].kind == PatternItem::AnyOne || p[pi].ch == at(si))) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi].kind == PatternItem::AnyRun) {
            starP = pi++;
            starS = si;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == PatternItem::AnyRun)
        ++pi;
    return pi == p.size();
}

bool isAscii(const unsigned char* s, int n)
{
    unsigned char any = 0;
    for (int i = 0; i < n; ++i)
        any |= s[i];
    return any < 0x80;
}

// Matches UTF-8 text. Text in ASCII, nearly every keyword, is matched byte by byte
// with its letters folded on the way: each byte is one character then, and only a
// character outside ASCII can fold into ASCII. Other text is decoded first.
bool matchesText(const std::vector<PatternItem>& p, size_t needed, const unsigned char* s, int n)
{
    if (isAscii(s, n))
        return matchItems(p, needed, size_t(n), [s](size_t i) -> char32_t {
            const unsigned char c = s[i];
            return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        });
    thread_local std::u32string text;
    decodeFolded(s, n, text);
    return matchItems(p, needed, text.size(), [](size_t i) { return text[i]; });
}

// A LIKE pattern compiled once per statement: the engine keeps it with the
// pattern argument for as long as that argument stays the same.
struct CompiledPattern {
    std::vector<PatternItem> items;
    size_t needed = 0;
    char32_t escape = 0;
};

void freeCompiledPattern(void* pattern) { delete static_cast<CompiledPattern*>(pattern); }

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text [, escape]) as SQLite calls it for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || (argc == 3 && !sqlite3_get_auxdata(ctx, 2))) {
        auto fresh = std::make_unique<CompiledPattern>();
        if (argc == 3) {
            std::u32string esc;
            decodeFolded(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]), esc);
            if (esc.size() != 1) {
                sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
                return;
            }
            fresh->escape = esc[0];
        }
        std::u32string pattern;
        decodeFolded(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), pattern);
        compilePattern(pattern, fresh->escape, fresh->items);
        fresh->needed = charactersNeeded(fresh->items);
        compiled = fresh.release();
        // The engine owns it from here, and may free it at once (then it is looked up again next row).
        sqlite3_set_auxdata(ctx, 0, compiled, freeCompiledPattern);
        if (argc == 3)
            sqlite3_set_auxdata(ctx, 2, compiled, nullptr);
        compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const unsigned char* text = sqlite3_value_text(argv[1]);
    const int bytes = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, matchesText(compiled->items, compiled->needed, text, bytes) ? 1 : 0);
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    QByteArray upper = QString::fromUtf8(s, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text(ctx, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqlFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr);
}

bool likeMatches(const QString& pattern, const QString& text, char32_t escape)
{
    QByteArray p = pattern.toUtf8(), t = text.toUtf8();
    std::u32string pp;
    std::vector<PatternItem> items;
    decodeFolded(reinterpret_cast<const unsigned char*>(p.constData()), int(p.size()), pp);
    compilePattern(pp, escape ? fold(escape) : 0, items);
    return matchesText(items, charactersNeeded(items), reinterpret_cast<const unsigned char*>(t.constData()),
                       int(t.size()));
}

} // namespace vantry
