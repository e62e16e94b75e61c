/*
 * Turns a command line into one run of a command and an exit status. The line is parsed twice:
 * runCollectionTool takes the options ahead of the command's name, then runCommand parses the rest
 * with that command's own options, checks the positional arguments and calls the command.
 * collectionToolDraws goes through the second half without running anything, so it can be asked
 * beforehand. Text goes to the two streams handed in, and collectionToolMain adds the check that
 * standard output took all of it.
 */
#include "collection/CollectionTool.h"
#include "collection/ToolCommand.h"
#include "platform/Error.h"
#include "platform/StandardOutput.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace vantry {
namespace {

// Also put in front of each argument list that is parsed, since QCommandLineParser::parse() skips
// the first entry as the program's name.
const QString Tool = QStringLiteral("vantry-collection");

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
}

QString toolUsage()
{
    return QStringLiteral("Usage: %1 COMMAND [options] ARGUMENTS").arg(Tool);
}

QString commandUsage(const ToolCommand& command)
{
    return QStringLiteral("Usage: %1 %2 %3").arg(Tool, command.name, command.synopsis);
}

// The name must match exactly, case included. The pointer leads into the list toolCommands()
// gives, so that list has to outlive its use; an unknown name gives null, which callers test for.
const ToolCommand* findCommand(const QString& name)
{
    for (const ToolCommand& command : toolCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

QStringList commandNames()
{
    QStringList names;
    for (const ToolCommand& command : toolCommands())
        names << command.name;
    return names;
}

// Shared by the parsers that run a command line and the one that prints a command's help, so that
// all of them know the same common options.
void setUpParser(QCommandLineParser& parser, const QList<QCommandLineOption>& options)
{
    // "-json" is taken for "--json", not for the letters j, s, o and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    parser.addOption(helpOption());
    parser.addOption(versionOption());
}

// The parser's words for what went wrong, in the tool's style: the option as written.
QString parseErrorText(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        // A one-letter name gets one dash and a longer one two: x gives "-x", limt gives "--limt".
        return QStringLiteral("unknown option %1%2").arg(name.size() == 1 ? "-" : "--", name);
    }
    QString text = parser.errorText(); // "Missing value after '--articles'."
    // Without its full stop and capital the sentence reads on after the tool's name:
    // "vantry-collection: missing value after '--articles'".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Returns the status for a usage error, so a caller can report and leave in one statement.
int usageError(QTextStream& err, const QString& message, const QString& usage)
{
    err << Tool << ": " << message << '\n' << usage << '\n';
    return 2;
}

QString versionText()
{
    return QStringLiteral("%1 %2\n").arg(Tool, QStringLiteral(VANTRY_VERSION));
}

// What is wrong with the positional arguments, or nothing. A dash in front
// means an option written wrongly far more often than a file so named.
QString argumentProblem(const ToolCommand& command, const QStringList& given)
{
    // Goes only as far as both lists reach, and comes before the counts are compared: a mistyped
    // option is then called that, not an unexpected argument.
    for (qsizetype i = 0; i < given.size() && i < command.arguments.size(); ++i) {
        const QString& a = given[i];
        const QString& name = command.arguments[i].name;
        if (!command.arguments[i].isPath)
            continue;
        // QDir takes an empty path for the current directory, so an empty word, as from an unset
        // shell variable, is stopped here.
        if (a.isEmpty())
            return QStringLiteral("%1 is empty").arg(name);
        // Only paths are held to this; a text argument may begin with a dash. A lone "-" is
        // refused as a path too.
        if (a.startsWith(QLatin1Char('-')))
            return QStringLiteral("%1 looks like an option, not %2; write ./%1 for one that begins with a dash")
                .arg(a, name);
    }
    // The number given is also the index of the first one lacking: with two expected and one
    // given, arguments[1] is named. The surplus case below works the same way round.
    if (given.size() < command.arguments.size())
        return QStringLiteral("missing %1").arg(command.arguments[given.size()].name);
    if (given.size() > command.arguments.size())
        return QStringLiteral("unexpected argument %1").arg(given[command.arguments.size()]);
    return {};
}

// The option of `command` that `word` ("--limit", "-limit", "--limit=5", "-h") names, or nothing.
const QCommandLineOption* optionNamed(const ToolCommand& command, const QList<QCommandLineOption>& common,
                                      const QString& word)
{
    // Drops one or two dashes, then cuts at the first equals sign: "--limit=5" becomes "limit=5"
    // and then "limit".
    const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
    // The result points into one of these two lists, so `common` must live as long as the caller
    // uses it.
    for (const QList<QCommandLineOption>* list : {&command.options, &common})
        for (const QCommandLineOption& option : *list)
            if (option.names().contains(name))
                return &option;
    return nullptr;
}

// A word with a dash in front that names none of the command's options, where
// the command expects a text next (not a path), is that text: "find DIR -word".
// Such words are moved behind a "--", so that the parser takes them as they are.
QStringList withTextsTakenWhole(const ToolCommand& command, const QStringList& arguments)
{
    const QList<QCommandLineOption> common = {helpOption(), versionOption()};
    QStringList kept, texts;
    // Doubles as the index of the argument expected next, which decides whether a dashed word can
    // be a text.
    qsizetype given = 0; // positional arguments so far
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // What follows is positional already. The index stays on this word, for the joining at the
        // end.
        if (a == QLatin1String("--"))
            break;
        if (!a.startsWith(QLatin1Char('-')) || a.size() == 1) {
            kept << a;
            ++given;
            continue;
        }
        if (const QCommandLineOption* option = optionNamed(command, common, a)) {
            kept << a;
            // The next word is this option's value, whatever it looks like, and must not be
            // counted as a positional argument. With "--limit=5" the value is in the word itself.
            if (!option->valueName().isEmpty() && !a.contains(QLatin1Char('=')) && i + 1 < arguments.size())
                kept << arguments[++i];
        } else if (given < command.arguments.size() && !command.arguments[given].isPath) {
            texts << a;
            ++given;
        } else {
            kept << a; // the parser reports it
        }
    }
    if (texts.isEmpty())
        return arguments;
    // With --limit taking a value, "DIR -word --limit 5" becomes "DIR --limit 5 -- -word". The
    // line's own "--" is skipped by the +1, as one has just been put in; where there was none,
    // mid() starts past the end and adds nothing.
    return kept + QStringList{QStringLiteral("--")} + texts + arguments.mid(i + 1);
}

// The command named first, and its arguments; nothing for an unknown one.
struct NamedCommand {
    const ToolCommand* command = nullptr;
    QStringList arguments;
};
// Looks at the first word alone. With an option in front, as in "--help find", that word names no
// command and the pointer is null.
NamedCommand splitCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    return {findCommand(arguments.first()), arguments.mid(1)};
}

int runCommand(const ToolCommand& command, const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    setUpParser(parser, command.options);
    if (!parser.parse(QStringList{Tool} + withTextsTakenWhole(command, arguments)))
        return usageError(err, parseErrorText(parser), commandUsage(command));
    // Asked after parsing but before the arguments are checked, so "find --help" works with its
    // arguments missing, while an unknown option beside it is still an error.
    if (parser.isSet(QStringLiteral("help"))) {
        out << collectionCommandHelp(command.name);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << versionText();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    const QString problem = argumentProblem(command, positional);
    if (!problem.isEmpty())
        return usageError(err, problem, commandUsage(command));
    try {
        return command.run({parser, positional, out, err});
    } catch (const UsageError& e) {
        // What the command has written so far goes out ahead of the message.
        out.flush();
        return usageError(err, e.message(), commandUsage(command));
    } catch (const std::exception& e) {
        // The message in words; the error's kind name is for the program's boxes.
        out.flush();
        err << Tool << ": " << messageOf(e) << '\n';
        return 1;
    }
}

} // namespace

QString collectionToolHelp()
{
    QString text;
    QTextStream s(&text);
    s << toolUsage() << "\n"
      << "Makes, checks and searches the tables of a Vantry collection.\n\nCommands:\n";
    for (const ToolCommand& command : toolCommands())
        s << "  " << command.name << ' ' << command.synopsis << "\n      " << command.summary << '\n';
    s << "\nOptions:\n"
      << "  -h, --help  " << helpOption().description() << '\n'
      << "  --version   " << versionOption().description() << "\n\n"
      << "\"" << Tool << " COMMAND --help\" lists a command's options; the manual page\n"
      << Tool << "(1) tells more.\n";
    s.flush();
    return text;
}

QString collectionCommandHelp(const QString& name)
{
    const ToolCommand* command = findCommand(name);
    if (!command)
        return {};
    QCommandLineParser parser;
    setUpParser(parser, command->options);
    parser.setApplicationDescription(command->description);
    for (const ToolArgument& argument : command->arguments)
        parser.addPositionalArgument(argument.name, argument.description);
    // Qt's layout of the options and arguments, under the tool's own usage line.
    const QString qtHelp = parser.helpText();
    // The first line of Qt's text is its own usage line, which section() drops in favour of the
    // tool's.
    return commandUsage(*command) + QLatin1Char('\n') + qtHelp.section(QLatin1Char('\n'), 1);
}

int runCollectionTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    setUpParser(parser, {});
    // Everything after the command's name is the command's to parse.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(QStringList{Tool} + arguments))
        return usageError(err, parseErrorText(parser), toolUsage());
    if (parser.isSet(QStringLiteral("help"))) {
        out << collectionToolHelp();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << versionText();
        return 0;
    }
    // The command's name comes first, followed by its words unparsed, a "--" among them included:
    // "find DIR --limit 5" gives four entries here.
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(err, QStringLiteral("no command given (%1)").arg(commandNames().join(QStringLiteral(", "))),
                          toolUsage());
    const ToolCommand* command = findCommand(positional.first());
    if (!command)
        return usageError(err,
                          QStringLiteral("unknown command %1 (the commands: %2)")
                              .arg(positional.first(), commandNames().join(QStringLiteral(", "))),
                          toolUsage());
    return runCommand(*command, positional.mid(1), out, err);
}

// Repeats the steps runCommand takes before it calls the command, so the answer is yes only if the
// command would be reached. A check added there is needed here too.
bool collectionToolDraws(const QStringList& arguments)
{
    const NamedCommand named = splitCommandLine(arguments);
    if (!named.command || !named.command->draws)
        return false;
    QCommandLineParser parser;
    setUpParser(parser, named.command->options);
    return parser.parse(QStringList{Tool} + withTextsTakenWhole(*named.command, named.arguments)) && !parser.isSet(QStringLiteral("help")) &&
           !parser.isSet(QStringLiteral("version")) && argumentProblem(*named.command, parser.positionalArguments()).isEmpty();
}

int runCollectionTool(const QStringList& arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runCollectionTool(arguments, out, err);
}

int collectionToolMain(const QStringList& arguments, bool outputWasClosed)
{
    StandardOutput output(outputWasClosed);
    QTextStream out(&output);
    QTextStream err(stderr);
    int status = runCollectionTool(arguments, out, err);
    // The stream holds text back, so it has to be emptied before finish() can judge whether
    // everything arrived.
    out.flush();
    // Output that did not all arrive is a failure, whatever the command found.
    if (!output.finish()) {
        err << Tool << ": " << output.errorText() << '\n';
        // A status of 1 or 2 from the command stays as it is.
        if (status == 0)
            status = 1;
    }
    return status;
}

} // namespace vantry
