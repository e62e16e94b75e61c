#pragma once
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

class QCommandLineParser;
class QTextStream;

namespace vantry {

// A command line that names what it wants wrongly (a bad option value, a
// missing option). The tool prints it with the command's usage line and exits 2.
class UsageError : public std::exception {
public:
    explicit UsageError(QString message) : message_(std::move(message)), what_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

// What a command runs on: its parsed options, its positional arguments (already
// counted and checked not to look like options) and the two streams.
struct ToolInvocation {
    const QCommandLineParser& parser;
    QStringList arguments;
    QTextStream& out;
    QTextStream& err;
};

struct ToolArgument {
    QString name;        // "DIR"
    QString description; // for the command's --help
    // A file or directory: never one that begins with a dash, never empty. Any
    // other argument may begin with a dash where it comes (find DIR -word).
    bool isPath = true;
};

// One subcommand of vantry-collection, described as data: the dispatcher parses
// its command line with QCommandLineParser, answers --help and --version, and
// reports usage errors, so a command's run function sees only a valid line.
// It returns the exit status (0, or 1 for findings) and throws Error for a
// failure (exit 1) or UsageError (exit 2).
//
// Adding a command: a file <Name>Command.cpp with a function returning its
// ToolCommand, one line in toolCommands() (ToolCommands.cpp), and its section
// in man/vantry-collection.1.in (a test checks that every command and option is there).
struct ToolCommand {
    QString name;              // "check"
    QString synopsis;          // the usage line after the name: "DIR [--json]"
    QString summary;           // one line in the tool's --help
    QString description;       // the command's own --help, below its usage line
    QList<QCommandLineOption> options;
    QList<ToolArgument> arguments; // each one required, in this order
    int (*run)(const ToolInvocation& invocation) = nullptr;
    bool draws = false; // needs Qt's GUI classes (fonts, painting), offscreen
};

// Every command, in the order the tool's --help lists them.
const QList<ToolCommand>& toolCommands();

} // namespace vantry
