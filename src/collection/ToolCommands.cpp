#include "collection/ToolCommand.h"

namespace vantry {

ToolCommand buildCommand();
ToolCommand demoCommand();
ToolCommand queryCommand();
ToolCommand citeCommand();
ToolCommand checkCommand();
ToolCommand imageCommand();
ToolCommand textCommand();
ToolCommand findCommand();

const QList<ToolCommand>& toolCommands()
{
    // One line a command; its function lives in its own <Name>Command.cpp.
    static const QList<ToolCommand> commands = {
        buildCommand(),
        demoCommand(),
        queryCommand(),
        citeCommand(),
        checkCommand(),
        imageCommand(),
        textCommand(),
        findCommand(),
    };
    return commands;
}

} // namespace vantry
