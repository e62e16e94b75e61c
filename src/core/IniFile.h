#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vantry {

// A Windows initialisation file read the way the classic profile functions
// read it. Names match without regard to case; the first section of a name and
// the first of duplicate keys win; values keep everything after the first "="
// (there are no inline comments) and lose one matching pair of quotes.
class IniFile {
public:
    // Never fails: whatever is not a section or key line is ignored.
    static IniFile parse(const QByteArray& bytes);
    // A file that is missing or cannot be read gives an empty IniFile; only the
    // whole lines within limits::SettingsFileBytes are read.
    static IniFile load(const QString& fileName);

    // The value of `key` in `section`; nullopt when the section or key is absent
    // or the key's line holds no "=".
    std::optional<QString> value(const QString& section, const QString& key) const;
    // True when that value stood in a matching pair of quotes, which it lost.
    bool quoted(const QString& section, const QString& key) const;

private:
    struct Entry {
        QString key;
        std::optional<QString> value;
        bool quoted = false;
    };
    const Entry* entry(const QString& section, const QString& key) const;
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    QList<Section> sections_;
};

// The file's text: a byte-order mark is honoured, otherwise UTF-8 when the bytes
// are valid UTF-8, else Windows-1252.
QString decodeProfileText(const QByteArray& bytes);

// One look-up in an initialisation file, as the profile functions do it: the
// default when the file, section or key is missing.
QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue);

} // namespace vantry
