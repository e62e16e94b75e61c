/*
 * Answers what can be settled from the arguments and environment before any window exists: whether
 * to print help or the version, and whether a display is there to try. The environment comes in
 * through a callback, so the display check reads no variables itself. An empty reason means
 * start-up may go on.
 */
#include "app/ProgramCommandLine.h"

#include <QFile>

namespace vantry {

ProgramRequest programRequest(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        // Options end at "--", so "-- --help" runs the program. Before that, the first match
        // decides.
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            return ProgramRequest::Help;
        if (a == QLatin1String("--version"))
            return ProgramRequest::Version;
    }
    return ProgramRequest::Run;
}

QString programHelpText()
{
    return QStringLiteral(
        "Usage: vantry [$QWKZ]\n"
        "Browses the article index of The Kalmora collection disc. The tables\n"
        "ARTICLE.DB, AUTHOR.DB and KEYWORD.DB, the help file VANTRY.HLP and the\n"
        "settings file vantrycd.ini lie beside the program.\n"
        "\n"
        "Arguments:\n"
        "  $QWKZ       Also show each article's id and disk files directory\n"
        "              (quote it in a shell: vantry '$QWKZ').\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help and exit.\n"
        "  --version   Show the version and exit.\n"
        "\n"
        "Qt's own options (-platform, -style, ...) work as in every Qt program.\n"
        "The manual page vantry(1) tells more.\n");
}

QString programVersionText()
{
    return QStringLiteral("vantry %1\n").arg(QStringLiteral(VANTRY_VERSION));
}

QString missingDisplayReason(const QStringList& arguments, const std::function<QString(const char*)>& environment)
{
    QString platforms = environment("QT_QPA_PLATFORM");
    // An argument overrides the environment variable, and the last one given wins. The loop stops
    // one short of the end, so a trailing "-platform" without a value is ignored.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            platforms = arguments[i + 1];
    const bool x11 = !environment("DISPLAY").isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    if (platforms.isEmpty())
        return x11 || wayland ? QString()
                              : QStringLiteral("no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
                                               "is set (start Vantry in a graphical session)");
    // "wayland;xcb" is a list to try in turn; "offscreen:fontengine=..." carries options.
    QStringList wanted;
    // One usable entry is enough, so the loop returns at once on finding it; otherwise it collects
    // the variables that were missing. With neither display set, "wayland;xcb" asks for
    // "WAYLAND_DISPLAY or DISPLAY".
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Options after the colon are cut off before comparing: "offscreen:fontengine=x" becomes
        // "offscreen".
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
    // Several names starting with "wayland" may each have added the same variable; it is named
    // once.
    wanted.removeDuplicates();
    return QStringLiteral("no display to show the window on: the platform %1 needs %2, which is not set")
        .arg(platforms, wanted.join(QStringLiteral(" or ")));
}

QStringList processArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

} // namespace vantry
