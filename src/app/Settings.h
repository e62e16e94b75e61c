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

// Fills Acrobat, PdfFiles, SourceFiles and LastIssue of programValues() from the
// settings file, each with its default. A file that cannot be read gives the
// defaults.
void ReadSettings(const QString& programDir);

// "0x"/"0X" or "$" followed by hexadecimal digits, else a decimal number;
// the default when empty, malformed or outside 32-bit signed.
std::int32_t convertLastIssue(const QString& text);

} // namespace vantry
