/*
 * Turns the values of a result row into byte strings that sort by plain byte comparison. A caller
 * selects the fields keyFields names, in that order, and hands appendColumnKey each row, which
 * chooses the number, page, natural text or author builder for the column. The append functions
 * add to the caller's buffer without clearing it, so each row needs a fresh key. The finished keys
 * go to denseRanks, which reduces them to small integers. Nothing is kept between calls.
 */
#include "data/ListSortKeys.h"
#include "data/FieldNames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace vantry {
namespace {

// The first byte of a number column's key, so these values are themselves the sort order. Integers
// and reals share Number and therefore compare with each other by value.
enum ValueClass : char { Empty = 0, Number = 1, Text = 2, Blob = 3 };

void appendBigEndian(QByteArray& key, quint64 value)
{
    // Highest byte first, since a byte comparison is decided by the first difference.
    for (int shift = 56; shift >= 0; shift -= 8)
        key.append(char((value >> shift) & 0xff));
}

// The whole part with its sign bit flipped, so that bytes compare as values, then
// the fraction's bits (a non-negative double's bits rise with it).
void appendNumber(QByteArray& key, qint64 whole, double fraction)
{
    key.append(char(Number));
    // Without the flip, negatives would sort last: -1 becomes 0x7FFF...FF, just below 0 at
    // 0x8000...00.
    appendBigEndian(key, quint64(whole) ^ (quint64(1) << 63));
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof fraction);
    std::memcpy(&bits, &fraction, sizeof bits);
    appendBigEndian(key, bits);
}

void appendReal(QByteArray& key, double value)
{
    // NaN fails both range tests below and would reach the integer cast, which is undefined for
    // it; it sorts with the empty values instead.
    if (std::isnan(value)) {
        key.append(char(Empty));
        return;
    }
    constexpr double Top = 9223372036854775808.0; // 2^63
    // Values outside the qint64 range cannot be cast, so they are held at its ends. The fraction
    // just under 1 puts the high ones after the largest integer.
    if (value >= Top)
        return appendNumber(key, std::numeric_limits<qint64>::max(), std::nextafter(1.0, 0.0));
    if (value < -Top)
        return appendNumber(key, std::numeric_limits<qint64>::min(), 0.0);
    // Floor, not truncation, keeps the fraction from being negative: -1.5 becomes -2 and 0.5,
    // which sorts between -2 and -1.
    const double whole = std::floor(value);
    appendNumber(key, qint64(whole), value - whole);
}

// A character as its UTF-8 bytes, which compare as the code points do.
void appendCharacter(QByteArray& key, char32_t c)
{
    if (c < 0x80) {
        key.append(char(c));
    } else if (c < 0x800) {
        // For U+00E9 this gives 0xC3, then 0xA9.
        key.append(char(0xC0 | (c >> 6)));
        key.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        key.append(char(0xE0 | (c >> 12)));
        key.append(char(0x80 | ((c >> 6) & 0x3F)));
        key.append(char(0x80 | (c & 0x3F)));
    } else {
        key.append(char(0xF0 | (c >> 18)));
        key.append(char(0x80 | ((c >> 12) & 0x3F)));
        key.append(char(0x80 | ((c >> 6) & 0x3F)));
        key.append(char(0x80 | (c & 0x3F)));
    }
}


} // namespace

void appendNumberKey(QByteArray& key, const Statement& statement, int column)
{
    switch (statement.type(column)) {
    case Statement::Type::Null: key.append(char(Empty)); break;
    case Statement::Type::Integer: appendNumber(key, statement.integer(column), 0.0); break;
    case Statement::Type::Real: appendReal(key, statement.real(column)); break;
    case Statement::Type::Text:
        key.append(char(Text));
        // Raw bytes with no length or terminator, so nothing appended after them would compare
        // reliably.
        key.append(statement.bytes(column));
        break;
    case Statement::Type::Blob:
        key.append(char(Blob));
        key.append(statement.bytes(column));
        break;
    }
}

QByteArray numberKey(qint64 value)
{
    QByteArray key;
    appendNumber(key, value, 0.0);
    return key;
}

QByteArray pageKey(qint64 page, bool disk)
{
    // The leading byte outweighs the number: page 900 still sorts before a disk row of 1 KB.
    QByteArray key(1, disk ? '\1' : '\0');
    appendNumber(key, page, 0.0);
    return key;
}

void appendPageKey(QByteArray& key, const Statement& statement, int pageColumn, bool disk)
{
    key.append(disk ? '\1' : '\0');
    appendNumberKey(key, statement, pageColumn);
}

void appendNaturalKeyUtf8(QByteArray& key, QByteArrayView utf8)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype n = utf8.size();
    const auto digit = [&](qsizetype i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = bytes[i];
        if (b < 0x80 && !digit(i)) {
            key.append(char(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b)); // ASCII folds to itself but the capitals
            ++i;
            continue;
        }
        if (b >= 0x80) {
            // One character of two to four bytes; a byte that starts none stands for the replacement character.
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
            char32_t c = length == 4 ? b & 0x07 : length == 3 ? b & 0x0F : b & 0x1F;
            // The length test comes first, so a character cut off at the end of the text is never
            // read past it.
            bool whole = length > 0 && i + length <= n;
            for (int k = 1; whole && k < length; ++k) {
                whole = (bytes[i + k] & 0xC0) == 0x80;
                c = (c << 6) | (bytes[i + k] & 0x3F);
            }
            if (!whole) {
                appendCharacter(key, 0xFFFD);
                // Only one byte is skipped, so the bytes after a broken start are each examined
                // afresh.
                ++i;
                continue;
            }
            appendCharacter(key, QChar::toCaseFolded(c));
            i += length;
            continue;
        }
        // A run of digits: where a digit stands among the characters (no other
        // character gives that byte), then its length without leading zeros, then those digits.
        qsizetype end = i;
        while (end < n && digit(end))
            ++end;
        qsizetype first = i;
        // Stops before the last digit, so "000" keeps one "0"; "007" and "7" give the same key.
        while (first + 1 < end && bytes[first] == '0')
            ++first;
        // The length must fit one byte; digits past the 255th do not count. "#24" carries length 2
        // and "#239" length 3, so the length decides before the digits do.
        const qsizetype digits = std::min<qsizetype>(end - first, 255);
        key.append('0');
        key.append(char(digits));
        key.append(reinterpret_cast<const char*>(bytes + first), digits);
        i = end;
    }
}

void appendNaturalKey(QByteArray& key, QStringView text) { appendNaturalKeyUtf8(key, text.toUtf8()); }

QByteArray naturalKey(QStringView text)
{
    QByteArray key;
    appendNaturalKey(key, text);
    return key;
}

NameParts nameParts(const QString& name)
{
    // Runs of white space become single blanks, so the last blank always precedes a word.
    const QString whole = name.simplified();
    // Only the first comma divides; later ones stay in the given names.
    if (const qsizetype comma = whole.indexOf(QLatin1Char(',')); comma >= 0)
        return {whole.left(comma).trimmed(), whole.mid(comma + 1).trimmed()};
    const qsizetype blank = whole.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return {whole, QString()};
    return {whole.mid(blank + 1), whole.left(blank)};
}

QByteArray authorsKey(const QStringList& names)
{
    if (names.isEmpty())
        return QByteArray(1, '\1'); // after every article with authors
    QByteArray key(1, '\0');
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (k > 0)
            key.append('\0'); // lower than any character: a shorter list first
        const NameParts parts = nameParts(names[k]);
        appendNaturalKey(key, parts.family);
        // Ends the family name with a byte below letters and digits, so "Lee" with any given name
        // precedes "Leeds".
        key.append('\1');
        appendNaturalKey(key, parts.given);
    }
    return key;
}

QStringList keyFields(RankedColumn column)
{
    switch (column) {
    case RankedColumn::Page: return {field::PageNumber, field::ArticleType};
    case RankedColumn::Type: return {field::ArticleType};
    case RankedColumn::Title: return {field::Title};
    case RankedColumn::Authors: return {field::Author1, field::Author2, field::Author3};
    case RankedColumn::Issue: break;
    }
    return {field::Issue};
}

void appendColumnKey(QByteArray& key, const Statement& row, int first, RankedColumn column, const AuthorList& authors)
{
    switch (column) {
    case RankedColumn::Page:
        appendPageKey(key, row, first,
                      row.type(first + 1) == Statement::Type::Text && row.bytes(first + 1) == QByteArrayView("Disk"));
        return;
    case RankedColumn::Type:
    case RankedColumn::Title: appendNaturalKeyUtf8(key, row.bytes(first)); return;
    case RankedColumn::Authors: {
        QStringList names;
        for (int k = 0; k < 3; ++k) {
            if (row.type(first + k) != Statement::Type::Integer)
                break;
            const qint64 id = row.integer(first + k);
            if (id <= 0)
                break; // the first empty place ends the list, as the list shows it
            // Author n is looked up at place n - 1 and taken only if the entry there has that id;
            // otherwise the name is left out and the next field is read.
            if (id <= authors.size() && authors.idAt(id - 1) == id)
                names.append(authors.nameAt(id - 1));
        }
        key.append(authorsKey(names));
        return;
    }
    case RankedColumn::Issue: break;
    }
    appendNumberKey(key, row, first);
}

std::vector<quint32> denseRanks(const std::vector<QByteArray>& keys)
{
    std::vector<quint32> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    std::vector<quint32> ranks(keys.size());
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where the key changes: keys b, a, b are visited as a, b, b and get
        // ranks 1, 0, 1.
        if (i > 0 && keys[order[i]] != keys[order[i - 1]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

} // namespace vantry
