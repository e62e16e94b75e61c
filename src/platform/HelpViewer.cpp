/*
 * Sends help requests to the viewer set by install(), or to a built-in one that ignores them;
 * showHelp() supplies the program's help file.
 */
#include "platform/HelpViewer.h"
#include "app/ProgramValues.h"

namespace vantry {
namespace {

class NoHelpViewer final : public HelpViewer {
public:
    void showTopic(const QString&, int) override {}
};

HelpViewer* installed = nullptr;

} // namespace

HelpViewer& HelpViewer::current()
{
    static NoHelpViewer real;
    return installed ? *installed : real;
}

void HelpViewer::install(HelpViewer* viewer) { installed = viewer; }

void showHelp(int context) { HelpViewer::current().showTopic(programValues().helpFile, context); }

} // namespace vantry
