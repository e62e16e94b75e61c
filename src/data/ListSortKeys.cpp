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

enum ValueClass : char { Empty = 0, Number = 1, Text = 2, Blob = 3 };

void appendBigEndian(QByteArray& key, quint64 value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        key.append(char((value >> shift) & 0xff));
}

// The whole part with its sign bit flipped, so that bytes compare as values, then
// the fraction's bits (a non-negative double's bits rise with it).
void appendNumber(QByteArray& key, qint64 whole, double fraction)
{
    key.append(char(Number));
    appendBigEndian(key, quint64(whole) ^ (quint64(1) << 63));
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof fraction);
    std::memcpy(&bits, &fraction, sizeof bits);
    appendBigEndian(key, bits);
}

void appendReal(QByteArray& key, double value)
{
    if (std::isnan(value)) {
        key.append(char(Empty));
        return;
    }
    constexpr double Top = 9223372036854775808.0; // 2^63
    if (value >= Top)
        return appendNumber(key, std::numeric_limits<qint64>::max(), std::nextafter(1.0, 0.0));
    if (value < -Top)
        return appendNumber(key, std::numeric_limits<qint64>::min(), 0.0);
    const double whole = std::floor(value);
    appendNumber(key, qint64(whole), value - whole);
}

void appendUnit(QByteArray& key, char16_t unit)
{
    key.append(char(unit >> 8));
    key.append(char(unit & 0xff));
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

void appendNumberKey(QByteArray& key, const Statement& statement, int column)
{
    switch (statement.type(column)) {
    case Statement::Type::Null: key.append(char(Empty)); break;
    case Statement::Type::Integer: appendNumber(key, statement.integer(column), 0.0); break;
    case Statement::Type::Real: appendReal(key, statement.real(column)); break;
    case Statement::Type::Text:
        key.append(char(Text));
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
    QByteArray key(1, disk ? '\1' : '\0');
    appendNumber(key, page, 0.0);
    return key;
}

void appendPageKey(QByteArray& key, const Statement& statement, int pageColumn, bool disk)
{
    key.append(disk ? '\1' : '\0');
    appendNumberKey(key, statement, pageColumn);
}

void appendNaturalKey(QByteArray& key, QStringView text)
{
    const QString folded = text.toString().toCaseFolded();
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiDigit(folded[i])) {
            appendUnit(key, folded[i].unicode());
            ++i;
            continue;
        }
        // A run of digits: where a digit stands among the characters, then its
        // length without leading zeros, then those digits.
        qsizetype end = i;
        while (end < n && isAsciiDigit(folded[end]))
            ++end;
        qsizetype first = i;
        while (first + 1 < end && folded[first] == QLatin1Char('0'))
            ++first;
        const qsizetype digits = std::min<qsizetype>(end - first, 255);
        appendUnit(key, u'0');
        key.append(char(digits));
        for (qsizetype d = first; d < first + digits; ++d)
            key.append(char(folded[d].unicode()));
        i = end;
    }
}

QByteArray naturalKey(QStringView text)
{
    QByteArray key;
    appendNaturalKey(key, text);
    return key;
}

NameParts nameParts(const QString& name)
{
    const QString whole = name.simplified();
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
            appendUnit(key, u'\0'); // lower than any character: a shorter list first
        const NameParts parts = nameParts(names[k]);
        appendNaturalKey(key, parts.family);
        appendUnit(key, u'\1');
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
    case RankedColumn::Title: appendNaturalKey(key, row.text(first)); return;
    case RankedColumn::Authors: {
        QStringList names;
        for (int k = 0; k < 3; ++k) {
            if (row.type(first + k) != Statement::Type::Integer)
                break;
            const qint64 id = row.integer(first + k);
            if (id <= 0)
                break; // the first empty place ends the list, as the list shows it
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
        if (i > 0 && keys[order[i]] != keys[order[i - 1]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

} // namespace vantry
