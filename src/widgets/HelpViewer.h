#pragma once
#include <QString>

namespace vantry {

// Shows a topic of the help file by its context number.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showTopic(const QString& helpFile, int context) = 0;

    static HelpViewer& current();
    static void install(HelpViewer* viewer); // nullptr: the real one
};

// Names the application's help file, looked for in programDir (with a trailing
// separator). Start-up calls it once; until then there is no help file.
void setApplicationHelpFile(const QString& helpFile, const QString& programDir);

// Shows topic `context` of the application's help file.
void showHelp(int context);

} // namespace vantry
