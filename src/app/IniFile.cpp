/*
 * Reads an INI file into sections and entries held in file order and answers lookups from them.
 * Bytes are first turned into text, then cut into lines, and each entry goes to the section opened
 * last. Lookups ignore case, and the first match wins. An absent file, section or key ends as an
 * empty optional, which the one-call reader at the end turns into the caller's default.
 */
#include "app/IniFile.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace vantry {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five unassigned
// bytes keep their control-code value, as the system's own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative, so it is made unsigned
        // before the range test and the table index: 0x80 takes element 0, U+20AC.
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// Ctrl-Z counts as a blank: old editors left it at the end of files.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f'
        || u == 0x1A;
}

QStringView trimmed(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QString withoutQuotes(QStringView value)
{
    if (value.size() >= 2) {
        // One matching pair is removed at most, and a lone quote character stays because of the
        // size test above.
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.sliced(1, value.size() - 2).toString();
    }
    return value.toString();
}

} // namespace

QString decodeProfileText(const QByteArray& bytes)
{
    if (auto bomEncoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bomEncoding);
        return decoder.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a later
    // call. A single bad byte sends the whole text to Windows-1252: "caf" followed by 0xE9 then
    // ends in U+00E9.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

IniFile IniFile::parse(const QByteArray& bytes)
{
    IniFile file;
    const QString text = decodeProfileText(bytes);
    const QStringView all(text);
    Section* current = nullptr; // lines before the first section belong to none

    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const QStringView line = trimmed(all.sliced(pos, end - pos));
        // Only one line-end character is stepped over, so CR LF yields an extra empty line, which
        // is skipped below.
        pos = end + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0)
                continue;
            // The last bracket closes the name and what follows it is ignored: "[ Vantry ] x"
            // opens "Vantry". The line starts with '[', so close is at least 1 and the length is
            // never negative.
            file.sections_.append({trimmed(line.sliced(1, close - 1)).toString(), {}});
            // An append may move the list's elements, so this pointer is taken anew after each
            // one.
            current = &file.sections_.last();
            continue;
        }
        if (!current)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            // A key without '=' has no value, so a reader gets its default; "key=" gives an empty
            // string instead.
            current->entries.append({line.toString(), std::nullopt});
            continue;
        }
        // The first '=' divides the line, so "a=b=c" has the value "b=c". Blanks are trimmed
        // before the quotes come off, which keeps blanks inside the quotes.
        current->entries.append({trimmed(line.first(equals)).toString(),
                                 withoutQuotes(trimmed(line.sliced(equals + 1)))});
    }
    return file;
}

IniFile IniFile::load(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    for (const Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry& e : s.entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        }
        return std::nullopt; // only the first section of a name is searched
    }
    return std::nullopt;
}

QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    return IniFile::load(file).value(section, key).value_or(defaultValue);
}

} // namespace vantry
