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

// Shows topic `context` of the application's help file (ProgramValues::helpFile).
void showHelp(int context);

} // namespace vantry
