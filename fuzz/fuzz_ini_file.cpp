// The settings reader on any bytes, and a file written from fuzzed sections,
// keys and values that must read back as written.
#include "FuzzFixture.h"

#include "core/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>

using namespace vantry;
using namespace vantry::fuzz;

namespace {

bool isProfileBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' || u == 0x1A;
}

// A name without the characters that mean something on its line, and without
// blanks at its ends (the reader trims them).
QString nameOf(QString s, bool section)
{
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'=' || (section && (u == u'[' || u == u']')))
            continue;
        out += c;
    }
    // A key line may not look like a comment or a section line either.
    while (!out.isEmpty()
           && (isProfileBlank(out.front()) || (!section && (out.front() == u';' || out.front() == u'['))))
        out.remove(0, 1);
    while (!out.isEmpty() && isProfileBlank(out.back()))
        out.chop(1);
    return out;
}

QString valueOf(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c != u'\r' && c != u'\n')
            out += c;
    return out;
}

struct Section {
    QString name;
    QList<QPair<QString, QString>> entries;
};

// What the file holds for section and key: the first section of the name, and in
// it the first of the keys of that name.
std::optional<QString> expectedValue(const QList<Section>& sections, const QString& section, const QString& key)
{
    for (const Section& s : sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [k, v] : s.entries)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
    return std::nullopt;
}

void readBack(FuzzedDataProvider& in)
{
    const char* const lineEnds[] = {"\n", "\r\n", "\r"};
    const char* const pads[] = {"", " ", "\t", "  \t "};
    QByteArray file;
    QList<Section> sections;
    auto lineEnd = [&] { file += lineEnds[in.ConsumeIntegralInRange(0, 2)]; };
    auto pad = [&] { file += pads[in.ConsumeIntegralInRange(0, 3)]; };

    const int lines = in.ConsumeIntegralInRange(1, 40);
    for (int n = 0; n < lines && in.remaining_bytes() > 0; ++n) {
        const int what = in.ConsumeIntegralInRange(0, 9);
        if (what == 0 || sections.isEmpty()) {
            const QString name = nameOf(textOf(in.ConsumeRandomLengthString(24)), true);
            if (name.isEmpty())
                continue;
            sections.append({name, {}});
            pad();
            file += '[';
            pad();
            file += name.toUtf8();
            pad();
            file += ']';
            pad();
            lineEnd();
        } else if (what == 1) {
            file += ';' + valueOf(textOf(in.ConsumeRandomLengthString(30))).toUtf8();
            lineEnd();
        } else {
            const QString key = nameOf(textOf(in.ConsumeRandomLengthString(24)), false);
            if (key.isEmpty())
                continue;
            const QString value = valueOf(textOf(in.ConsumeRandomLengthString(60)));
            // Quotes keep blanks at the ends, and a value that is itself quoted.
            const bool quote = in.ConsumeBool()
                || (!value.isEmpty() && (isProfileBlank(value.front()) || isProfileBlank(value.back())))
                || (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front());
            pad();
            file += key.toUtf8();
            pad();
            file += '=';
            pad();
            file += quote ? '"' + value.toUtf8() + '"' : value.toUtf8();
            pad();
            lineEnd();
            sections.last().entries.append({key, value});
        }
    }

    const IniFile ini = IniFile::parse(file);
    for (const Section& s : sections) {
        for (const auto& entry : s.entries) {
            const std::optional<QString> want = expectedValue(sections, s.name, entry.first);
            const std::optional<QString> got = ini.value(s.name, entry.first);
            FUZZ_CHECK(got == want, "[%s] %s reads %s, written %s, in:\n%s", shown(s.name).constData(),
                       shown(entry.first).constData(), got ? shown(*got).constData() : "(absent)",
                       want ? shown(*want).constData() : "(absent)", shown(QString::fromUtf8(file)).constData());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Any bytes at all: never fails, look-ups answer something.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const IniFile any = IniFile::parse(bytes);
    (void)any.value(QStringLiteral("Vantry"), QStringLiteral("Acrobat"));
    (void)any.value(QString(), QString());

    FuzzedDataProvider in(data, size);
    readBack(in);
    return 0;
}
