// The program and the collection tool as a shell user meets them: the built
// executables run in an empty directory, their exit status and streams read.
#include "app/ProgramCommandLine.h"
#include "app/WindowSystemStart.h"
#include "collection/CollectionTool.h"
#include "collection/ToolCommand.h"

#include <QCommandLineOption>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace vantry;

namespace {

// VANTRY_VERSION has to expand to a string literal, since QStringLiteral accepts nothing else. The
// version rows compare the executables' output with it.
const QString Version = QStringLiteral(VANTRY_VERSION);

// Gives an empty string when the variable is unset, which initTestCase turns into a failure before
// any program is looked for.
QString binaryDir() { return qEnvironmentVariable("VANTRY_TEST_BINARY_DIR"); }

// Result of one run. The status stays -1 when the program did not start, ran out of time or
// crashed; no row expects -1, so each of these fails the status check.
struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// Runs without a display and without a platform, as from a plain terminal;
// `extraEnvironment` adds NAME=VALUE entries.
Finished runBuilt(const QString& program, const QStringList& arguments, const QStringList& extraEnvironment,
                  const QString& workingDir)
{
    // Starts from the caller's environment, so that search paths for libraries and plugins still
    // reach the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed before the extra entries go in, so a row can set any of the three itself while the
    // tester's own desktop never leaks into a run.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Splits at the first equals sign only: DISPLAY=:5917 becomes DISPLAY and :5917, and a value
    // may contain further equals signs.
    for (const QString& entry : extraEnvironment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDir);
    // The path is built from the binary directory, so neither PATH nor the empty working directory
    // decides which program runs.
    process.start(QDir(binaryDir()).filePath(program), arguments);
    Finished result;
    // Waits up to 10 seconds for the start and 60 for the end. After that the process is killed
    // and waited for once more, so that it is not still running when the QProcess is destroyed,
    // and the untouched result goes back.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // An exit code means nothing after a crash, so the status stays -1 then; the streams are still
    // read because the failure message shows them.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// An X display no server serves: no socket of that number, in the file system or
// the abstract namespace.
QString silentDisplay()
{
    // Searched once and kept, because a row uses the name both for the run and for the expected
    // message, and the two have to agree.
    static const QString display = [] {
        // This Linux list also shows abstract sockets, which have no file to find. Where it cannot
        // be opened, the search relies on the socket files alone.
        QFile sockets(QStringLiteral("/proc/net/unix"));
        const QByteArray listed = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
        for (int n = 5917;; ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            // The path has to end its line in the list: without the newline, a socket X59170 would
            // make X5917 look taken. The leading mark of an abstract name does no harm, as the
            // text may start anywhere.
            if (!QFile::exists(socket) && !listed.contains(socket.toUtf8() + '\n'))
                return QStringLiteral(":%1").arg(n);
        }
    }();
    return display;
}

// Hidden and system entries are included so that a dot file or a broken link also shows up;
// without the two dot entries an empty directory gives an empty list.
QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Tests the command lines on two levels. commandLines starts the built executables and judges what
// a shell would see; the other tests call the parsing, help and message functions in this process,
// which is quicker and reaches cases that need no real display. Slots ending in _data fill the
// table for the slot of the same name.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the remaining tests when it fails, so an unset variable
    // gives one clear message instead of a failure per row.
    void initTestCase() { QVERIFY2(!binaryDir().isEmpty(), "VANTRY_TEST_BINARY_DIR is not set (run through ctest)"); }

    void commandLines_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("word");

        const QString tool = QStringLiteral("vantry-collection");
        // Puts the values in the order of the columns above, which the chain of << has to match.
        // Program and environment come last with defaults because the tool's rows need neither.
        auto row = [&](const char* name, const QStringList& arguments, int status, const char* stream, const QString& word,
                       const QString& program = QStringLiteral("vantry-collection"), const QStringList& environment = {}) {
            QTest::newRow(name) << program << arguments << environment << status << QString::fromLatin1(stream) << word;
        };
        row("tool --help", {"--help"}, 0, "out", "Usage: vantry-collection COMMAND");
        row("tool -h", {"-h"}, 0, "out", "Commands:");
        row("tool --version", {"--version"}, 0, "out", "vantry-collection " + Version);
        // From here on the status tells the two failures apart: 2 for a command line that is wrong
        // in itself, 1 for a correct one whose work fails.
        row("tool alone", {}, 2, "err", "no command given");
        row("unknown command", {"frob"}, 2, "err", "unknown command frob");
        row("unknown tool option", {"--frob"}, 2, "err", "unknown option --frob");

        row("build --help", {"build", "--help"}, 0, "out", "--keywords <FILE>");
        row("build unknown option", {"build", "--frob", "x"}, 2, "err", "unknown option --frob");
        row("build without --authors", {"build", "--articles", "a.csv", "out"}, 2, "err", "missing --authors");
        // The missing value is reported ahead of the other required options, which are absent too.
        row("build option without value", {"build", "--articles"}, 2, "err", "missing value after '--articles'");
        // Every option is given, so this is a failure of the work, not of usage. The message has
        // to name the file that could not be read.
        row("build from missing files", {"build", "--articles", "a.csv", "--authors", "b.csv", "--keywords", "c.csv", "out"},
            1, "err", "a.csv");

        row("demo --help", {"demo", "--help"}, 0, "out", "Usage: vantry-collection demo DIR");
        row("demo -h", {"demo", "-h"}, 0, "out", "Usage: vantry-collection demo DIR");
        row("demo --version", {"demo", "--version"}, 0, "out", Version);
        // Help wins over a usable DIR, so nothing is created at "somewhere".
        row("demo DIR --help", {"demo", "somewhere", "--help"}, 0, "out", "Usage: vantry-collection demo DIR");
        row("demo without DIR", {"demo"}, 2, "err", "missing DIR");
        // After -- the word is a plain argument, but demo still refuses it as a directory name.
        // This keeps a mistyped option from becoming a directory.
        row("demo into an option", {"demo", "--", "--help"}, 2, "err", "--help looks like an option");
        row("demo into a dash", {"demo", "-"}, 2, "err", "- looks like an option");
        row("demo into nothing", {"demo", ""}, 2, "err", "DIR is empty");
        row("demo two directories", {"demo", "a", "b"}, 2, "err", "unexpected argument b");

        row("query --help", {"query", "--help"}, 0, "out", "--author-id <ID>");
        // The working directory has no tables, which alone would give status 1 as in the row
        // "query without tables". Getting 2 shows that option values are checked before any table
        // is opened.
        row("query issue out of range", {"query", ".", "--issue", "0"}, 2, "err", "--issue takes a whole number");
        row("query search without text", {"query", ".", "--search"}, 2, "err", "missing value after '--search'");
        row("query without tables", {"query", "."}, 1, "err", "ARTICLE");
        row("query an unknown type", {"query", ".", "--type", "Bogus"}, 2, "err",
            "--type takes Article, Review, Tip, Clinic, Disk or Misc");
        row("query an unknown format", {"query", ".", "--format", "csv"}, 2, "err", "--format takes text, tsv or json");
        row("cite an unknown type", {"cite", ".", "--type", "Bogus"}, 2, "err", "--type takes Article, Review");

        row("check --help", {"check", "--help"}, 0, "out", "--json");
        row("check without DIR", {"check", "--json"}, 2, "err", "missing DIR");
        // Findings are the check's result, so they go to standard output even though the status is
        // 1. A directory that does not exist is an error message instead and goes to the other
        // stream.
        row("check an empty directory", {"check", "."}, 1, "out", "ARTICLE.DB");
        // A long option is also accepted with a single dash.
        row("check -json", {"check", "-json", "."}, 1, "out", "\"clean\": false");
        row("check a missing directory", {"check", "no-such-dir"}, 1, "err", "no-such-dir is not a directory");

        row("image --help", {"image", "--help"}, 0, "out", "--label <LABEL>");
        row("image without OUT.iso", {"image", "."}, 2, "err", "missing OUT.iso");
        row("image bad label", {"image", "--label", "a label", ".", "x.iso"}, 2, "err", "--label takes");

        row("text --help", {"text", "--help"}, 0, "out", "--full");
        row("text a missing directory", {"text", "no-such-dir"}, 1, "err", "no-such-dir is not a directory");
        row("find --help", {"find", "--help"}, 0, "out", "--limit <N>");
        row("find without TEXT", {"find", "."}, 2, "err", "missing TEXT");
        row("find a bad limit", {"find", "--limit", "x", ".", "grid"}, 2, "err", "--limit takes");
        row("find without TEXT.XDB", {"find", ".", "grid"}, 1, "err", "No TEXT.XDB");
        row("find a text with a dash", {"find", ".", "--", "-grid"}, 1, "err", "No TEXT.XDB");
        // Once DIR is given, a word with one dash is taken as the text to find, without needing
        // --. Getting as far as the missing TEXT.XDB proves that it was not read as an option.
        row("find a text with a dash after DIR", {"find", ".", "-grid"}, 1, "err", "No TEXT.XDB");
        // Taking -grid as text does not end the options: --limit behind it is still read, and its
        // bad value is a usage error.
        row("find a text with a dash, then an option", {"find", ".", "-grid", "--limit", "x"}, 2, "err", "--limit takes");
        // Before DIR the same word is an option, and the message spells it with two dashes.
        row("find a dash before DIR", {"find", "-grid", "."}, 2, "err", "unknown option --grid");
        // Just one dashed word can be the text, so the second one is reported as an unknown
        // option.
        row("find two texts", {"find", ".", "-grid", "-unit"}, 2, "err", "unknown option --unit");

        const QString program = QStringLiteral("vantry");
        row("program --help", {"--help"}, 0, "out", "Usage: vantry", program);
        row("program -h", {"-h"}, 0, "out", "$QWKZ", program);
        row("program --version", {"--version"}, 0, "out", "vantry " + Version, program);
        row("program --help after the switch", {"$QWKZ", "--help"}, 0, "out", "Usage: vantry", program);
        // runBuilt has removed all display variables, so the program has to notice this itself and
        // say so in a line of its own.
        row("program without a display", {}, 1, "err", "no display", program);
        row("program with the switch, no display", {"$QWKZ"}, 1, "err", "no display", program);
        row("program on X11 without DISPLAY", {}, 1, "err", "needs DISPLAY", program, {"QT_QPA_PLATFORM=xcb"});
        // The option has to lead to the same answer as the variable in the row before.
        row("program -platform xcb", {"-platform", "xcb"}, 1, "err", "needs DISPLAY", program);
        row("program on Wayland without WAYLAND_DISPLAY", {}, 1, "err", "needs WAYLAND_DISPLAY", program,
            {"QT_QPA_PLATFORM=wayland"});
        // DISPLAY is set, so the early test for a missing display passes and the failure comes
        // from the connection itself. The message has to name the display that was tried.
        row("program on a display nobody answers", {}, 1, "err", "cannot connect to the X display " + silentDisplay(),
            program, {"DISPLAY=" + silentDisplay()});
        row("program -display nobody answers", {"-display", silentDisplay()}, 1, "err",
            "cannot connect to the X display " + silentDisplay(), program);
        row("program unknown option", {"--frob"}, 2, "err", "vantry: unknown option --frob", program);
        row("program unknown short option", {"-x"}, 2, "err", "unknown option -x", program);
        // Options match as whole words: --helpful is not taken for --help.
        row("program a longer word", {"--helpful"}, 2, "err", "unknown option --helpful", program);
        row("program unknown option after the switch", {"$QWKZ", "-frob"}, 2, "err", "unknown option -frob", program);
        // -style is an option of Qt that needs a value, and here the line ends first.
        row("program Qt's option without its value", {"-style"}, 2, "err", "missing value after -style", program);
        Q_UNUSED(tool);
    }

    void commandLines()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, status);
        QFETCH(QString, stream);
        QFETCH(QString, word);

        // Each run gets a new, empty working directory, so names such as a.csv or no-such-dir are
        // sure not to exist.
        QTemporaryDir cwd;
        QVERIFY(cwd.isValid());
        const Finished run = runBuilt(program, arguments, environment, cwd.path());
        // The failure messages show both streams, as text that went to the wrong one is a likely
        // cause.
        const QString both = run.out + run.err;
        QVERIFY2(run.status == status, qPrintable(QStringLiteral("status %1: %2").arg(run.status).arg(both)));
        const QString& text = stream == QLatin1String("out") ? run.out : run.err;
        QVERIFY2(text.contains(word), qPrintable(QStringLiteral("%1 lacks \"%2\": %3").arg(stream, word, both)));
        // Help and version are output; a usage error is not.
        if (status == 0)
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        // A usage error is exactly two lines on the error stream: the message, led by the
        // program's name, then the usage line. For example, "vantry-collection: unknown command
        // frob" is followed by a line starting "Usage: vantry-collection".
        if (status == 2) {
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
            const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The size is checked before first() and last() are used, since both need a list that
            // is not empty.
            QCOMPARE(lines.size(), 2);
            QVERIFY(lines.first().startsWith(program + QStringLiteral(": ")));
            QVERIFY2(lines.last().startsWith(QStringLiteral("Usage: ") + program), qPrintable(lines.last()));
        }
        // One newline means one line: what Qt prints about its plugins must not appear beside the
        // program's own message.
        if (status == 1 && program == QLatin1String("vantry"))
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // These names belong to the code's own kinds of error and must not reach the user in
        // either stream.
        for (const char* kindName : {"GeneralError", "FileError", "DatabaseError", "ListIndexError"})
            QVERIFY2(!both.contains(QLatin1String(kindName)), qPrintable(both));
        // Nothing on any of these lines writes a file or directory.
        QCOMPARE(entriesOf(cwd.path()), QStringList());
    }

    // Every command of the table, also one added later, answers --help and
    // names every one of its options there, and reports a usage error with
    // its own usage line.
    void everyCommandHelpsAndReportsUsage_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from the table itself, so a new command is tested without a change here.
        for (const ToolCommand& command : toolCommands())
            QTest::newRow(qPrintable(command.name)) << command.name;
    }
    void everyCommandHelpsAndReportsUsage()
    {
        QFETCH(QString, name);
        // The pointer is used after the loop, so toolCommands() has to hand out a list that
        // outlives it, not a temporary.
        const ToolCommand* command = nullptr;
        for (const ToolCommand& c : toolCommands())
            if (c.name == name)
                command = &c;
        QVERIFY(command);
        // Serves twice below: as the first line of the command's help and as the last line of its
        // usage error.
        const QString usage = QStringLiteral("Usage: vantry-collection %1 %2").arg(name, command->synopsis);

        QString out, err;
        QTextStream o(&out), e(&err);
        // Help is asked for without the arguments the command needs, and that must not count as an
        // error.
        QCOMPARE(runCollectionTool({name, QStringLiteral("--help")}, o, e), 0);
        // Flushed before the strings are read, so the checks do not depend on when the streams
        // pass their text on.
        o.flush();
        e.flush();
        QVERIFY(out.startsWith(usage + QLatin1Char('\n')));
        QVERIFY(err.isEmpty());
        // The first name of an option has to be its long one, because it is looked for behind two
        // dashes.
        for (const QCommandLineOption& option : command->options)
            QVERIFY2(out.contains(QStringLiteral("--") + option.names().first()), qPrintable(option.names().first()));
        for (const ToolArgument& argument : command->arguments)
            QVERIFY(out.contains(argument.name));
        // The tool's general help lists each command on a line of its own, indented by two spaces,
        // with the same synopsis.
        QVERIFY2(collectionToolHelp().contains(QStringLiteral("  %1 %2\n").arg(name, command->synopsis)), qPrintable(name));

        // The streams keep writing to the same strings. Only out needs clearing, because err has
        // just been shown to be empty.
        out.clear();
        QCOMPARE(runCollectionTool({name, QStringLiteral("--no-such-option")}, o, e), 2);
        o.flush();
        e.flush();
        QVERIFY(out.isEmpty());
        // Compared as a whole, so no further text is allowed. The unknown option is reported even
        // where required arguments are missing as well.
        QCOMPARE(err, QStringLiteral("vantry-collection: unknown option --no-such-option\n") + usage + QLatin1Char('\n'));
    }

    void helpAndVersionRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The request is kept as an int, so the enumeration needs no meta-type declaration; the
        // test converts its result the same way.
        QTest::addColumn<int>("request");
        QTest::newRow("none") << QStringList{} << int(ProgramRequest::Run);
        QTest::newRow("the switch") << QStringList{"$QWKZ"} << int(ProgramRequest::Run);
        QTest::newRow("Qt's options") << QStringList{"-platform", "offscreen", "-style", "fusion"} << int(ProgramRequest::Run);
        QTest::newRow("--help") << QStringList{"--help"} << int(ProgramRequest::Help);
        QTest::newRow("-h after the switch") << QStringList{"$QWKZ", "-h"} << int(ProgramRequest::Help);
        QTest::newRow("--version") << QStringList{"--version"} << int(ProgramRequest::Version);
        // Behind -- the word is an ordinary argument, so it no longer asks for help.
        QTest::newRow("after --") << QStringList{"--", "--help"} << int(ProgramRequest::Run);
        QTest::newRow("a longer word") << QStringList{"--helpful"} << int(ProgramRequest::UsageError);
        // The whole line is read before the answer is chosen: an unknown option outweighs a --help
        // that comes before it.
        QTest::newRow("an unknown option after --help") << QStringList{"--help", "--frob"} << int(ProgramRequest::UsageError);
        // Qt's options may have one dash or two, and a value may follow as the next word or behind
        // an equals sign. -reverse takes none, so the word after it must not be swallowed.
        QTest::newRow("Qt's options in their forms")
            << QStringList{"-reverse", "--platform", "offscreen", "-style=fusion", "-qwindowtitle", "T", "$QWKZ"}
            << int(ProgramRequest::Run);
        // -style takes the next word as its value whatever it looks like, so no help is asked for.
        QTest::newRow("a value that looks like an option") << QStringList{"-style", "--help"} << int(ProgramRequest::Run);
    }
    void helpAndVersionRequests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, request);
        QCOMPARE(int(programRequest(arguments)), request);
    }

    // What start-up gets: the program's own arguments without Qt's options and their values.
    void programArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("own");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // -platform goes together with offscreen, while -reverse goes alone; what remains is the
        // switch.
        QTest::newRow("the switch behind Qt's options") << QStringList{"-platform", "offscreen", "-reverse", "$QWKZ"}
                                                        << QStringList{"$QWKZ"};
        // The -- itself is dropped and everything behind it is kept, even words that are spelled
        // like Qt's options.
        QTest::newRow("after --") << QStringList{"--", "-platform", "--frob"} << QStringList{"-platform", "--frob"};
        QTest::newRow("a dash alone") << QStringList{"-"} << QStringList{"-"};
    }
    void programArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, own);
        const ProgramCommandLine line = parseProgramCommandLine(arguments);
        // Checked first, because an argument list is only worth comparing when the line was
        // accepted.
        QCOMPARE(int(line.request), int(ProgramRequest::Run));
        QCOMPARE(line.arguments, own);
    }

    // The one line for what Qt said before it gave up at start.
    void windowSystemFailures_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("line");
        // Qt's general advice runs over several lines and does not name the cause, so no expected
        // line below quotes it.
        const QString generic = QStringLiteral("This application failed to start because no Qt platform plugin could be "
                                               "initialized. Reinstalling the application may fix this problem.\n\n"
                                               "Available platform plugins are: offscreen, xcb.");
        // The connection message wins over the plugin message that follows it, and the display's
        // name is carried over into the program's own sentence.
        QTest::newRow("X display not answering")
            << QStringList{"could not connect to display :7", "Could not load the Qt platform plugin \"xcb\"", generic}
            << "cannot connect to the X display :7 (is its X server running, and may this user use it?)";
        // Without a connection message, the first one that is not the general advice is quoted
        // behind a fixed opening.
        QTest::newRow("a plugin missing") << QStringList{"Could not find the Qt platform plugin \"wayland\" in \"\"", generic}
                                          << "cannot start the window system: Could not find the Qt platform plugin "
                                             "\"wayland\" in \"\"";
        QTest::newRow("the plugin's own fatal") << QStringList{"Could not find DRM device!"}
                                                << "cannot start the window system: Could not find DRM device!";
        // Nothing specific is left once the advice is set aside, so a fixed sentence takes its
        // place.
        QTest::newRow("nothing but Qt's advice") << QStringList{generic}
                                                 << "cannot start the window system: no platform plugin of Qt could be started";
    }
    void windowSystemFailures()
    {
        QFETCH(QStringList, messages);
        QFETCH(QString, line);
        QCOMPARE(windowSystemFailure(messages), line);
    }

    void displayNeeded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("reason"); // a word of it, empty when a display is there to try
        // A display variable with a value is enough here; whether a server answers is found out
        // later, when Qt connects.
        QTest::newRow("X11") << QStringList{} << QStringList{"DISPLAY=:0"} << QString();
        QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QString();
        QTest::newRow("nothing") << QStringList{} << QStringList{} << "neither DISPLAY nor WAYLAND_DISPLAY";
        QTest::newRow("offscreen") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << QString();
        // The options behind the colon do not belong to the platform's name and must not hide that
        // it needs no display.
        QTest::newRow("offscreen with options") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen:size=800x600"}
                                                << QString();
        // A Wayland display is there, but xcb was asked for by name and cannot use it.
        QTest::newRow("xcb without DISPLAY") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"}
                                             << "needs DISPLAY";
        // One usable entry of the list is enough: wayland lacks its variable, but xcb has DISPLAY.
        QTest::newRow("a list, the second there") << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"}
                                                  << QString();
        QTest::newRow("a list, none there") << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb"}
                                            << "WAYLAND_DISPLAY or DISPLAY";
        // The command line outranks the variable. Had offscreen been used, no display would be
        // needed and no reason given.
        QTest::newRow("-platform over the variable") << QStringList{"-platform", "xcb"}
                                                     << QStringList{"QT_QPA_PLATFORM=offscreen"} << "needs DISPLAY";
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << QStringList{} << QString();
        // A variable that is set but empty counts as missing.
        QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{"DISPLAY="} << "neither";
        QTest::newRow("-display instead of DISPLAY") << QStringList{"-display", ":3"} << QStringList{} << QString();
    }
    void displayNeeded()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, reason);
        // The environment is passed in as a function, so a row can describe one without changing
        // the variables of the test process.
        const QString found = missingDisplayReason(arguments, [&](const char* name) {
            // Compares the whole name in front of the first equals sign.
            // QT_QPA_PLATFORM=offscreen:size=800x600 therefore gives offscreen:size=800x600, with
            // the second equals sign kept.
            for (const QString& entry : environment)
                if (entry.section(QLatin1Char('='), 0, 0) == QLatin1String(name))
                    return entry.section(QLatin1Char('='), 1);
            return QString();
        });
        // The empty case needs its own branch: every string contains the empty string, so
        // contains() would accept any reason.
        if (reason.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(reason), qPrintable(found));
        // The reason becomes part of the single line that the program prints, so it may not break
        // it.
        QVERIFY(!found.contains(QLatin1Char('\n')));
    }
};

// Creates only a core application, so these tests themselves run without a display; anything that
// needs a window system happens in the started programs.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
