#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vantry {

// Values shared by the program's windows for the whole run.
struct ProgramValues {
    QString programDir;          // directory of the program, with a trailing separator
    QString databaseDir = QStringLiteral(".");
    QString helpFile;            // application help file, resolved by the help viewer
    bool queryActive = false;

    // From the settings file; never read when the file is missing.
    QString acrobat;
    QString pdfFiles;
    QString sourceFiles;
    std::int32_t lastIssue = 0;

    // The source viewer's files and its position among them.
    QStringList viewFileList;
    std::int16_t filesRemaining = 0;
    std::int16_t nextFileIndex = 0;
};

ProgramValues& programValues();
// Back to the values before start-up (tests).
void resetProgramValues();

} // namespace vantry
