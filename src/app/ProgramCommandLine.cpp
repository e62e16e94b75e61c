/*
 * Sorts the process's arguments into Qt's options, the program's own options and plain arguments,
 * and composes the texts that can be needed before a window exists. parseProgramCommandLine()
 * makes one pass from left to right and gives up at the first option it cannot use;
 * programRequest() reduces its result to the request. missingDisplayReason() and
 * collectionArguments() scan the argument list themselves and do not use the parsed result. No
 * function here prints or keeps state between calls: the callers get values and strings back.
 */
#include "app/ProgramCommandLine.h"

#include "platform/FileNames.h"

namespace vantry {

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 plugin), which Qt
// takes out of the arguments itself, with one dash or two.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"), QStringLiteral("title"),          QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),     QStringLiteral("session"),            QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"),          QStringLiteral("name"),
    QStringLiteral("visual"),   QStringLiteral("qmljsdebugger")};
// These take no value, so the argument after one is read on its own: in "-sync DIR", DIR stays an
// argument of the program.
const QStringList QtSwitches = {QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
                                QStringLiteral("nograb"),  QStringLiteral("dograb"),      QStringLiteral("sync")};
// Those Qt also takes as -name=value.
const QStringList QtOptionsWithJoinedValue = {QStringLiteral("style"), QStringLiteral("stylesheet"),
                                              QStringLiteral("qmljsdebugger")};

} // namespace

ProgramCommandLine parseProgramCommandLine(const QStringList& arguments)
{
    ProgramCommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            line.arguments += arguments.mid(i + 1);
            break;
        }
        // A lone "-" and an empty argument count as plain arguments, not as options.
        if (!a.startsWith(QLatin1Char('-')) || a.size() == 1) {
            line.arguments << a;
            continue;
        }
        // The scan goes on after a request, so the last one wins and a later bad option still
        // turns "--help --frob" into a usage error.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            line.request = ProgramRequest::Help;
            continue;
        }
        if (a == QLatin1String("--version")) {
            line.request = ProgramRequest::Version;
            continue;
        }
        // One dash or two are cut off, so "-style" and "--style" are both looked up as "style".
        const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        // Only the part before the first "=" is looked up: "-style=fusion" passes, while
        // "-platform=xcb" is in neither form and ends as an unknown option.
        const bool joinedValue =
            name.contains(QLatin1Char('=')) && QtOptionsWithJoinedValue.contains(name.section(QLatin1Char('='), 0, 0));
        if (QtSwitches.contains(name) || joinedValue)
            continue;
        if (QtOptionsWithValue.contains(name)) {
            // The increment also steps over the value, so in "-title --version" the second word is
            // a title and no request. When the option stands last, i reaches the size and there is
            // no value to skip.
            if (++i == arguments.size())
                return {ProgramRequest::UsageError, {}, QStringLiteral("missing value after %1").arg(a)};
            continue;
        }
        return {ProgramRequest::UsageError, {}, QStringLiteral("unknown option %1").arg(a)};
    }
    return line;
}

ProgramRequest programRequest(const QStringList& arguments) { return parseProgramCommandLine(arguments).request; }

// Relies on the usage line staying the first line of the help text, unbroken.
QString programUsage() { return programHelpText().section(QLatin1Char('\n'), 0, 0); }

QString programHelpText()
{
    return QStringLiteral(
        "Usage: vantry [$QWKZ] [DIR]\n"
        "Browses the article index of The Kalmora collection disc. The collection\n"
        "(the tables ARTICLE.DB, AUTHOR.DB and KEYWORD.DB and the settings file\n"
        "vantrycd.ini) is the one in DIR, else the one beside the program; with\n"
        "neither, the one opened last, the one on a mounted disc, or one you choose.\n"
        "\n"
        "Arguments:\n"
        "  $QWKZ       Also show each article's id and disk files directory\n"
        "              (quote it in a shell: vantry '$QWKZ').\n"
        "  DIR         The directory of the collection to open.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help and exit.\n"
        "  --version   Show the version and exit.\n"
        "\n"
        "Qt's own options (-platform, -style, ...) work as in every Qt program;\n"
        "any other option is an error (exit status 2).\n"
        "The manual page vantry(1) tells more.\n");
}

QString programVersionText()
{
    return QStringLiteral("vantry %1\n").arg(QStringLiteral(VANTRY_VERSION));
}

QString missingDisplayReason(const QStringList& arguments, const std::function<QString(const char*)>& environment)
{
    QString platforms = environment("QT_QPA_PLATFORM");
    QString display = environment("DISPLAY");
    // An option on the command line overrides its environment variable, and the last of several
    // counts. The bound leaves out the final argument, which has no value after it.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            platforms = arguments[i + 1];
        // The X11 plugin's -display names the display instead of DISPLAY.
        if (arguments[i] == QLatin1String("-display") || arguments[i] == QLatin1String("--display"))
            display = arguments[i + 1];
    }
    const bool x11 = !display.isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    if (platforms.isEmpty())
        return x11 || wayland ? QString()
                              : QStringLiteral("no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
                                               "is set (start Vantry in a graphical session)");
    // "wayland;xcb" is a list to try in turn; "offscreen:fontengine=..." carries options.
    QStringList wanted;
    // One entry that can be tried is enough to return no reason. With neither variable set,
    // "wayland;xcb" collects both names and the message asks for "WAYLAND_DISPLAY or DISPLAY".
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (x11)
                return {};
            wanted << QStringLiteral("DISPLAY");
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return {};
            wanted << QStringLiteral("WAYLAND_DISPLAY");
        } else {
            return {}; // offscreen, minimal, a frame buffer: nothing to ask for beforehand
        }
    }
    // Entries such as "wayland;wayland-egl" ask for the same variable, which is named once.
    wanted.removeDuplicates();
    return QStringLiteral("no display to show the window on: the platform %1 needs %2, which is not set")
        .arg(platforms, wanted.join(QStringLiteral(" or ")));
}

QStringList collectionArguments(const QStringList& arguments)
{
    QStringList directories;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Values of Qt's options are not recognised here: with "-platform xcb" still in the list,
        // "xcb" would count as a directory, so Qt must have taken its options out before. "$QWKZ"
        // is the switch only at index 0; anywhere later it is a directory name.
        if (!optionsEnded && (a.startsWith(QLatin1Char('-')) || (i == 0 && a == QLatin1String("$QWKZ"))))
            continue;
        directories << a;
    }
    return directories;
}

QStringList processArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

} // namespace vantry
