/*
 * Provides the tool's demo command, whose description points to runDemo(), which hands the
 * directory to writeDemoCollection().
 */
#include "collection/DemoCollection.h"
#include "collection/ToolCommand.h"

#include <QTextStream>

namespace vantry {
namespace {

// Needs at least one argument. An Error from the writing is not caught here, so the message and
// the exit code 0 follow only a complete collection.
int runDemo(const ToolInvocation& call)
{
    writeDemoCollection(call.arguments.first());
    call.out << "Demo collection written to " << call.arguments.first() << "\n";
    return 0;
}

} // namespace

ToolCommand demoCommand()
{
    return {
        QStringLiteral("demo"),
        QStringLiteral("DIR"),
        QStringLiteral("Writes the demo collection into DIR (tables, settings, PDFs, disks)."),
        QStringLiteral("Writes the demo collection into DIR: the three tables, vantrycd.ini, the\n"
                       "articles' PDFs and the companion-disk trees, the same on every machine."),
        {},
        {{QStringLiteral("DIR"), QStringLiteral("The directory to write into; made when missing.")}},
        runDemo,
        true, // its PDFs are painted
    };
}

} // namespace vantry
