/*
 * Packs the case-folded start of each row's text into one flat array, Width units a row, so row n
 * begins at n * Width and a prefix test is a single memcmp.
 */
#include "results/ListTexts.h"

#include <algorithm>
#include <cstring>

namespace vantry {

QString ListTexts::fold(const QString& text) { return text.toCaseFolded(); }

void ListTexts::clear() { std::vector<char16_t>().swap(units_); }

void ListTexts::reserve(size_t rows) { units_.reserve(rows * Width); }

void ListTexts::append(const QString& text)
{
    // Cutting first bounds the folding: of 40 units, 32 are folded and 16 kept.
    const QString folded = fold(text.left(2 * Width));
    const size_t kept = size_t(std::min<qsizetype>(folded.size(), Width));
    const size_t at = units_.size();
    units_.resize(at + Width, u'\0');
    std::memcpy(units_.data() + at, folded.utf16(), kept * sizeof(char16_t));
}

bool ListTexts::startsWith(size_t row, const QString& folded, bool& whole) const
{
    const size_t compared = size_t(std::min<qsizetype>(folded.size(), Width));
    whole = folded.size() <= Width;
    return std::memcmp(units_.data() + row * Width, folded.utf16(), compared * sizeof(char16_t)) == 0;
}

} // namespace vantry
