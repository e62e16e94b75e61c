#pragma once
#include <QString>

#include <vector>

namespace vantry {

// The first characters of one column's text for every row of a list, case folded
// and packed at a fixed width, so that type-ahead compares a million rows in a
// few milliseconds without reading the engine.
class ListTexts {
public:
    static constexpr int Width = 16; // UTF-16 units kept of each text

    void clear();
    void reserve(size_t rows);
    void append(const QString& text);
    size_t rows() const { return units_.size() / Width; }
    // The first folded unit of the row's text, 0 for an empty one: a quick first test.
    char16_t firstUnit(size_t row) const { return units_[row * Width]; }

    // `folded` is a typed text as fold() makes it. Whether the row's text starts with
    // it, as far as the kept units tell; `whole` is then false when `folded` is longer
    // than them, so the caller checks the full text.
    bool startsWith(size_t row, const QString& folded, bool& whole) const;

    static QString fold(const QString& text);

private:
    std::vector<char16_t> units_;
};

} // namespace vantry
