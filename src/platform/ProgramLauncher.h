#pragma once
#include <QString>
#include <QStringList>

namespace vantry {

// Starts another program without a shell and without waiting for it.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Opens the file with the desktop's default handler for its type; false
    // when there is none that could be started.
    virtual bool openWithDesktop(const QString& fileName) = 0;

    static ProgramLauncher& current();
    static void install(ProgramLauncher* launcher); // nullptr: the real one
};

} // namespace vantry
