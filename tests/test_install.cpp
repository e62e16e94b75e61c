// The installed image: cmake --install into prefixes with characters a shell
// or a desktop entry treats specially, the desktop entry as a launcher reads
// it, and the manual pages as man shows them.
#include "collection/ToolCommand.h"

#include <QCommandLineOption>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vantry;

namespace {

// What a finished child process left behind. A status of -1 stands for a program that was not
// found, did not finish or crashed; in the first two cases err holds a text made by run().
struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects both outputs. The program is looked up in the PATH of the
// test itself; env only reaches the child.
Ran run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {-1, {}, QStringLiteral("%1 is not installed (make test installs it)").arg(program)};
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(found, arguments);
    Ran result;
    // This is false also when the process could not be started, so that case is reported as not
    // finished. The second wait lets the killed process end before the QProcess is destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = QStringLiteral("%1 did not finish").arg(program);
        return result;
    }
    // An exit code means something only after a normal exit; a crash becomes -1, so it cannot pass
    // for success.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Takes the first line that fits, without regard to groups. The equals sign must follow the key
// directly, so a localized key with a language in brackets does not match. A missing key and an
// empty value both give an empty text.
QString valueOf(const QString& entry, const QString& key)
{
    for (const QString& line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return {};
}

// The escapes of a string value: \s \n \t \r \\.
QString unescapeString(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        // The last branch yields the character itself, which turns a doubled backslash into one
        // and drops the backslash of an unknown escape.
        text += next == QLatin1Char('s') ? QChar(' ') : next == QLatin1Char('n') ? QChar('\n')
              : next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('r') ? QChar('\r') : next;
    }
    return text;
}

// The Exec line's words as a launcher splits them: double quotes group, a
// backslash inside them takes the next character, %% is one %.
QStringList execWords(const QString& exec)
{
    // Expects a value that has already been through unescapeString(). For example "/x/100%%
    // disc/vantry", quotes included, gives the single word /x/100% disc/vantry: the quotes hold
    // the blank and the doubled percent sign becomes one.
    QStringList words;
    QString word;
    // inWord tells an empty quoted word from no word at all: a pair of quotes gives an empty word,
    // while several blanks in a row give nothing.
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Tested before the quote, so that an escaped quote inside a group does not end it.
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('%')) {
            word += c;
            ++i;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank behind it to end it. A quote left open is not reported; the text
    // up to the end is the word.
    if (inWord)
        words << word;
    return words;
}

QString sourceFile(const QString& relative)
{
    return QDir(qEnvironmentVariable("VANTRY_SOURCE_DIR")).filePath(relative);
}

// A file the build wrote from a template (the manual pages, the AppStream file).
QString builtFile(const QString& relative)
{
    return QDir(qEnvironmentVariable("VANTRY_TEST_BINARY_DIR")).filePath(relative);
}

// A missing file and an empty one look alike here, so callers either test for an empty text or
// search for content that is then not found.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Only imageInAnyPrefix() installs anything; the other tests read files straight from the build
// tree in VANTRY_TEST_BINARY_DIR and the source tree in VANTRY_SOURCE_DIR. cmake,
// desktop-file-validate and man must be in the PATH.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void imageInAnyPrefix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "disc image";
        // In an Exec line a percent sign starts a field code, so the installed entry has to double
        // it.
        QTest::newRow("percent") << "100% disc";
        // Needs two levels of escaping: inside the quotes of an Exec line the double quote, dollar
        // sign and backtick each take a backslash, and that backslash is itself doubled in the
        // file.
        QTest::newRow("quotes, dollar, backtick") << "it's \"the\" $HOME `disc`";
        QTest::newRow("letters outside ASCII") << "Kalmora Ausgabe grün";
    }
    void imageInAnyPrefix()
    {
        QFETCH(QString, name);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString prefix = QDir(top.path()).filePath(name);
        // The arguments go to cmake as a list with no shell in between, so the prefix reaches it
        // exactly as written in the row.
        const Ran installed =
            run(QStringLiteral("cmake"), {"--install", qEnvironmentVariable("VANTRY_TEST_BINARY_DIR"), "--prefix", prefix});
        QVERIFY2(installed.status == 0, qPrintable(installed.err));

        const QDir image(prefix);
        for (const char* file : {"vantry", "vantry-collection", "VANTRY.HLP", "share/man/man1/vantry.1",
                                 "share/man/man1/vantry-collection.1", "share/applications/vantry.desktop",
                                 "share/icons/hicolor/scalable/apps/vantry.svg", "share/icons/hicolor/16x16/apps/vantry.png",
                                 "share/icons/hicolor/48x48/apps/vantry.png", "share/icons/hicolor/256x256/apps/vantry.png"})
            QVERIFY2(QFileInfo(image.filePath(QString::fromLatin1(file))).isFile(), file);
        // Nothing beside the image: a prefix split at a blank made two directories.
        QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});

        const QString entryFile = image.filePath(QStringLiteral("share/applications/vantry.desktop"));
        const Ran validated = run(QStringLiteral("desktop-file-validate"), {entryFile});
        // The validator can print a warning and still exit with 0, so its output has to be empty
        // too.
        QVERIFY2(validated.status == 0 && validated.out.isEmpty(), qPrintable(validated.out + validated.err));

        const QString entry = readText(entryFile);
        // Exactly one word is expected: an unquoted blank in "disc image" would give two. The
        // string escapes are undone first because they lie around the quoting of the Exec line.
        QCOMPARE(execWords(unescapeString(valueOf(entry, QStringLiteral("Exec")))), QStringList{image.filePath("vantry")});
        // Icon is a plain string without Exec quoting, so only the string escapes are undone and
        // "100% disc" keeps its single percent sign.
        const QString icon = unescapeString(valueOf(entry, QStringLiteral("Icon")));
        QCOMPARE(icon, image.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/vantry.svg")));
    }

    void manualPagesRender_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("nameLine");
        QTest::newRow("vantry") << "man/vantry.1" << "vantry - browse the article index";
        QTest::newRow("vantry-collection") << "man/vantry-collection.1" << "vantry-collection - make, check and search";
    }
    void manualPagesRender()
    {
        QFETCH(QString, page);
        QFETCH(QString, nameLine);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed width and locale make the output independent of the terminal and of the user's
        // settings.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // -l takes the path of a file where man would otherwise search its own directories, and
        // --warnings sends the formatter's complaints to the error output, which must then be
        // empty.
        const Ran shown = run(QStringLiteral("man"), {"--warnings", "-l", builtFile(page)}, env);
        QVERIFY2(shown.status == 0, qPrintable(shown.err));
        QVERIFY2(shown.err.isEmpty(), qPrintable(shown.err));
        // Justified and wrapped: compare with single blanks.
        QVERIFY2(shown.out.simplified().contains(nameLine), qPrintable(shown.out.left(400)));
        for (const char* section : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO"})
            QVERIFY2(shown.out.contains(QLatin1String(section)), section);
        // The footer names the version the programs print.
        QVERIFY2(shown.out.contains(QStringLiteral("Vantry " VANTRY_VERSION " ")), qPrintable(shown.out.right(200)));
    }

    // The version is written once, in project(); the package's changelog must
    // name it by its own format, and the generated files must carry it.
    void releaseFilesNameTheVersion_data()
    {
        // Each row pairs a file with a pattern whose first group captures the version.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("debian/changelog") << sourceFile("debian/changelog") << "^vantry \\(([^)]+)\\) ";
        QTest::newRow("vantry.1") << builtFile("man/vantry.1") << "^\\.TH VANTRY 1 \\S+ \"Vantry ([^\"]+)\"";
        QTest::newRow("vantry-collection.1")
            << builtFile("man/vantry-collection.1") << "^\\.TH VANTRY-COLLECTION 1 \\S+ \"Vantry ([^\"]+)\"";
        QTest::newRow("metainfo") << builtFile("org.kalmora.vantry.metainfo.xml") << "<release version=\"([^\"]+)\"";
    }
    void releaseFilesNameTheVersion()
    {
        QFETCH(QString, file);
        QFETCH(QString, pattern);
        const QString text = readText(file);
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        // MultilineOption lets ^ match at the start of every line, not just of the text. Only the
        // first match counts, which in a Debian changelog is the newest entry.
        const QRegularExpressionMatch match =
            QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
        QVERIFY2(match.hasMatch(), qPrintable(file));
        QCOMPARE(match.captured(1), QStringLiteral(VANTRY_VERSION));
    }

    // A command added to the tool is added to its page too.
    void toolPageNamesEveryCommandAndOption()
    {
        const QString page = readText(builtFile(QStringLiteral("man/vantry-collection.1")));
        QVERIFY(!page.isEmpty());
        // The page's source is searched, not its rendered form, and there each hyphen is written
        // with a backslash before it. The text is taken by value because replace() changes it in
        // place.
        auto roff = [](QString text) { return text.replace(QLatin1Char('-'), QStringLiteral("\\-")); };
        for (const ToolCommand& command : toolCommands()) {
            // The name must fill the line up to its end, so a longer command that begins the same,
            // or a mention in running text, does not count.
            QVERIFY2(page.contains(QStringLiteral("\n.B ") + roff(command.name) + QLatin1Char('\n')), qPrintable(command.name));
            // Only an option's first name is looked for, with two dashes, so that has to be the
            // long one. It may stand anywhere in the page, even under another command.
            for (const QCommandLineOption& option : command.options)
                QVERIFY2(page.contains(roff(QStringLiteral("--") + option.names().first())),
                         qPrintable(command.name + QStringLiteral(" --") + option.names().first()));
        }
        const QString programPage = readText(builtFile(QStringLiteral("man/vantry.1")));
        for (const char* word : {"$QWKZ", "\\-\\-help", "\\-\\-version", "vantrycd.ini", "DISPLAY"})
            QVERIFY2(programPage.contains(QLatin1String(word)), word);
    }
};

// Creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
