#pragma once
#include <QString>
#include <cstdint>

namespace vantry {

inline const QString kSettingsFileName = QStringLiteral("vantrycd.ini");
inline const QString kSettingsSection = QStringLiteral("Vantry");

inline const QString kDefaultAcrobat = QStringLiteral("C:\\ACROREAD\\ACROREAD.EXE");
inline const QString kDefaultPdfFiles = QStringLiteral("C:\\QVRCOLL\\PDF\\");
inline const QString kDefaultSourceFiles = QStringLiteral("C:\\QVRCOLL\\DISKS\\");
constexpr std::int32_t kDefaultLastIssue = 12;

// Full name of the settings file next to the program (programDir with or
// without a trailing separator).
QString settingsFilePath(const QString& programDir);
// True when the settings file exists as a file; its presence switches the
// document and source commands on.
bool settingsFilePresent(const QString& programDir);

// The four values of the settings file. Empty (and zero) when the file is
// missing: the commands that use them are hidden then.
struct Settings {
    QString acrobat;
    QString pdfFiles;
    QString sourceFiles;
    std::int32_t lastIssue = 0;
};

// A value that names no place from the root (PDF/, DISKS/, an empty one) is
// taken relative to the program's directory; "/..." and another system's
// drive paths ("D:\\PDF\\") stay as they are. Still a plain prefix: no
// separator is added to the value itself.
bool isRelativeSettingsPath(const QString& value);
QString resolvedSettingsPath(const QString& programDir, const QString& value);

// The Acrobat setting as the command line that starts the reader: a value
// written in quotes on its own is one program name, blanks and all (the file's
// reading took the quotes off); a program named by a relative path with a
// separator (bin/reader) is taken from the program's directory like the other
// places; a bare name is looked up on the PATH when it starts.
QString readerCommandLine(const QString& programDir, const QString& value, bool quotedWhole);

// Acrobat, PdfFiles, SourceFiles and LastIssue from the settings file next to
// the program, each with its default; PdfFiles and SourceFiles resolved as above. A file that cannot be read gives the
// defaults.
Settings readSettings(const QString& programDir);

// "0x"/"0X" or "$" followed by hexadecimal digits, else a decimal number;
// the default when empty, malformed or outside 32-bit signed.
std::int32_t convertLastIssue(const QString& text);

} // namespace vantry
