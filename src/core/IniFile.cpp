/*
 * Turns the bytes of a settings file into sections of key lines and answers look-ups on them.
 * Loading bounds the bytes and hands them to the parser, which decodes them and walks the text
 * once, keeping duplicate sections and keys in file order. Which duplicate counts is settled only
 * at look-up, where the value and its quoted flag come from the same search. A file that cannot be
 * opened ends as an object without sections, so callers see it just like an absent key.
 */
#include "core/IniFile.h"
#include "core/Limits.h"
#include "platform/TextDecoding.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace vantry {
namespace {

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

// A lone quote character is both the front and the back of its value, so the length test keeps it
// from passing as a pair; it also keeps front() off an empty view.
bool inQuotes(QStringView value)
{
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
}

QString withoutQuotes(QStringView value)
{
    return inQuotes(value) ? value.sliced(1, value.size() - 2).toString() : value.toString();
}

} // namespace

QString decodeProfileText(const QByteArray& bytes)
{
    if (auto bomEncoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bomEncoding);
        return decoder.decode(bytes);
    }
    return decodeUtf8OrWindows1252(bytes);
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
        // Steps over one line-end character. In CR LF the LF then makes an empty line, which is
        // skipped like any other.
        pos = end + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            // The last bracket closes the name: "[a]b] x" opens section "a]b". Without one the
            // line is skipped and the keys below it still go to the section before.
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0)
                continue;
            // Appending can move the list's storage, so `current` is taken again right after it
            // and stays valid until the next section.
            file.sections_.append({trimmed(line.sliced(1, close - 1)).toString(), {}});
            current = &file.sections_.last();
            continue;
        }
        if (!current)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            // Kept without a value so that it still counts as the first of its name: "Path"
            // followed by "Path=x" looks up as nullopt.
            current->entries.append({line.toString(), std::nullopt});
            continue;
        }
        // Blanks go before the quotes do, so those inside survive: `Key = " a "` gives " a " with
        // the quoted flag set.
        const QStringView value = trimmed(line.sliced(equals + 1));
        current->entries.append({trimmed(line.first(equals)).toString(), withoutQuotes(value), inQuotes(value)});
    }
    return file;
}

IniFile IniFile::load(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than the bound tells a file that goes on beyond it.
    QByteArray bytes = f.read(limits::SettingsFileBytes + 1);
    if (bytes.size() > limits::SettingsFileBytes) {
        // The line cut by the bound is as absent as everything after it.
        bytes.truncate(limits::SettingsFileBytes);
        // "a=1", CR LF, "b=" keeps "a=1" and the CR; with no line end at all nothing is kept.
        const qsizetype lineEnd = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(lineEnd < 0 ? 0 : lineEnd);
    }
    return parse(bytes);
}

// The pointer leads into sections_, so it must not outlive this object.
const IniFile::Entry* IniFile::entry(const QString& section, const QString& key) const
{
    for (const Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry& e : s.entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        }
        return nullptr; // only the first section of a name is searched
    }
    return nullptr;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const Entry* e = entry(section, key);
    return e ? e->value : std::nullopt;
}

bool IniFile::quoted(const QString& section, const QString& key) const
{
    const Entry* e = entry(section, key);
    return e && e->quoted;
}

QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    // Reads and parses the file anew on each call. "Key=" yields its empty value, not the default.
    return IniFile::load(file).value(section, key).value_or(defaultValue);
}

} // namespace vantry
