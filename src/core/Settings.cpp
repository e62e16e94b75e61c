#include "core/Settings.h"
#include "core/NameInAnyCase.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <limits>

namespace vantry {
namespace {

// Values arrive through a buffer of 256 bytes.
constexpr qsizetype kMaxValueLength = 255;

QString readSetting(const IniFile& ini, const QString& key, const QString& defaultValue)
{
    return ini.value(kSettingsSection, key).value_or(defaultValue).left(kMaxValueLength);
}

bool allDigits(QStringView s, int base)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hexLetter))
            return false;
    }
    return true;
}

} // namespace

bool isRelativeSettingsPath(const QString& value)
{
    if (value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1Char('\\')))
        return false;
    // "D:\PDF\" names a place on another system's drive: taken as it stands.
    const bool driveLetter = value.size() >= 2 && value[1] == QLatin1Char(':') && value[0].isLetter();
    return !driveLetter;
}

QString resolvedSettingsPath(const QString& programDir, const QString& value)
{
    if (!isRelativeSettingsPath(value))
        return value;
    QString base = QDir(programDir).absolutePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QStringView rest(value);
    while (rest.startsWith(u"./"))
        rest = rest.sliced(2);
    return base + rest.toString();
}

namespace {

// A word as the command-line splitting reads it back: in quotes, a quote tripled.
QString quotedWord(QString word)
{
    if (!word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('"'))
        && !word.contains(QLatin1Char('\t')))
        return word;
    word.replace(QLatin1String("\""), QLatin1String("\"\"\""));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

} // namespace

QString readerCommandLine(const QString& programDir, const QString& value, bool quotedWhole)
{
    QStringList words = quotedWhole ? QStringList{value} : QProcess::splitCommand(value);
    if (words.isEmpty())
        return value;
    const bool relative = words.first().contains(QLatin1Char('/')) && isRelativeSettingsPath(words.first());
    if (!relative && !quotedWhole)
        return value;
    if (relative)
        words.first() = resolvedSettingsPath(programDir, words.first());
    QStringList line;
    for (const QString& word : words)
        line << quotedWord(word);
    return line.join(QLatin1Char(' '));
}

QString settingsFilePath(const QString& programDir)
{
    // Found in any letter case, as the tables are ("VANTRYCD.INI" on a disc).
    return pathInAnyCase(QDir(programDir).filePath(kSettingsFileName));
}

bool settingsFilePresent(const QString& programDir)
{
    return QFileInfo(settingsFilePath(programDir)).isFile();
}

std::int32_t convertLastIssue(const QString& text)
{
    QStringView digits(text);
    int base = 10;
    bool negative = false;
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        digits = digits.sliced(2);
        base = 16;
    } else if (digits.startsWith(u'$')) {
        digits = digits.sliced(1);
        base = 16;
    } else if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (!allDigits(digits, base))
        return kDefaultLastIssue;
    bool ok = false;
    qlonglong value = digits.toLongLong(&ok, base);
    if (!ok)
        return kDefaultLastIssue;
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return kDefaultLastIssue;
    return static_cast<std::int32_t>(value);
}

Settings readSettings(const QString& programDir)
{
    // Read once for all four keys: a huge file costs one bounded read, not four.
    const IniFile file = IniFile::load(settingsFilePath(programDir));
    Settings values;
    values.acrobat = readerCommandLine(programDir, readSetting(file, QStringLiteral("Acrobat"), kDefaultAcrobat),
                                       file.quoted(kSettingsSection, QStringLiteral("Acrobat")));
    // A disc is mounted wherever the reader's system puts it: relative places
    // are taken from the program's directory, not from the working directory.
    values.pdfFiles = resolvedSettingsPath(programDir, readSetting(file, QStringLiteral("PdfFiles"), kDefaultPdfFiles));
    values.sourceFiles =
        resolvedSettingsPath(programDir, readSetting(file, QStringLiteral("SourceFiles"), kDefaultSourceFiles));
    // An empty value is no number: it converts to the default like any other bad one.
    values.lastIssue = convertLastIssue(readSetting(file, QStringLiteral("LastIssue"), QString()));
    return values;
}

} // namespace vantry
