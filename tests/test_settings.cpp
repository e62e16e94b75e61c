/*
 * Checks how the text of vantrycd.ini becomes settings, one layer at a time: raw bytes to section
 * and key, one string with a default, LastIssue text to a number, the four settings together, and
 * last the program and arguments that start the reader. Qt Test runs a slot once for each row that
 * its _data partner adds, so most rules stand as rows of a table. Tests that need files write them
 * into a temporary directory of their own and so share nothing. As that directory's name is known
 * only at run time, rows write "<dir>" for it and the test puts the real path in before comparing.
 */
#include "core/DocumentName.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "core/Limits.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace vantry;

namespace {

// Stands for a lookup that finds nothing, so that it can share the expected column with real
// values. It keeps an absent key apart from a key whose value is empty, which gives "".
const QString kAbsent = QStringLiteral("<absent>");

// The file is closed on return, so its bytes are on disk before the caller reads them. A failed
// check here leaves only this helper; the test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Low byte first, to match the FF FE mark: U+00E9 becomes E9 00. The mark is given its length
// explicitly.
QByteArray utf16WithBom(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:

    void profileLookup_data();
    void profileLookup();
    void parseSurvivesAnyBytes();
    void readProfileStringFallsBackToDefault();

    void lastIssueConversion_data();
    void lastIssueConversion();

    void settingsFilePresence();
    void readSettings_data();
    void readSettings();
    void unreadableFileGivesDefaults();
    void readerStartsAsWritten_data();
    void readerStartsAsWritten();
};

// Each row is one file, one lookup and the text it must give. Source strings holding a NUL carry
// an explicit length, since they would otherwise end at it.
void TestSettings::profileLookup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString v = QStringLiteral("Vantry");
    const QString a = QStringLiteral("Acrobat");

    QTest::newRow("plain") << QByteArray("[Vantry]\r\nAcrobat=x\r\n") << v << a << "x";
    // A semicolon starts a comment only as the first character of a line that is not a blank;
    // after a value it is part of the value.
    QTest::newRow("no inline comments") << QByteArray("[Vantry]\nAcrobat = b ; c\n") << v << a << "b ; c";
    QTest::newRow("comment line is no key") << QByteArray("[Vantry]\n;Acrobat=x\n") << v << a << kAbsent;
    // Asks for the comment's own text as a key, so a parser that stored the line as an ordinary
    // entry would fail here.
    QTest::newRow("comment line not found by its text")
        << QByteArray("[Vantry]\n;Acrobat=x\n") << v << ";Acrobat" << kAbsent;
    QTest::newRow("indented comment") << QByteArray("[Vantry]\n   ; Acrobat=x\n") << v << a << kAbsent;
    // Blanks are trimmed at both ends of names and values, but the two inside "x  y" stay.
    QTest::newRow("blanks around names and values")
        << QByteArray("  [Vantry]  \n \t Acrobat \t =   x  y \t \n") << v << a << "x  y";
    QTest::newRow("blanks inside brackets") << QByteArray("[ Vantry ]\nAcrobat=x\n") << v << a << "x";
    QTest::newRow("stray carriage return and Ctrl-Z")
        << QByteArray("[Vantry]\r\r\nAcrobat=x\r\r\n\x1a") << v << a << "x";
    QTest::newRow("Ctrl-Z after the value") << QByteArray("[Vantry]\nAcrobat=x\x1a") << v << a << "x";
    // Without line ends at lone carriage returns, the whole file would be one line and Acrobat
    // would never be seen as a key.
    QTest::newRow("carriage returns alone end lines")
        << QByteArray("[Vantry]\rPdfFiles=p\rAcrobat=x\r") << v << a << "x";
    QTest::newRow("case of section and key") << QByteArray("[vANTRY]\nACROBAT=x\n") << v << a << "x";
    // The name runs from the opening bracket to the last closing one, giving "Van]try"; the text
    // after it is dropped.
    QTest::newRow("section runs to the last bracket")
        << QByteArray("[Van]try] tail\nAcrobat=x\n") << "Van]try" << a << "x";
    // The unclosed line opens no section, so the second Acrobat still belongs to Other and Vantry
    // does not exist.
    QTest::newRow("unclosed section line is ignored")
        << QByteArray("[Other]\nAcrobat=o\n[Vantry\nAcrobat=x\n") << v << a << kAbsent;
    // [VANTRY] has the same name but comes second, so the lookup ends in the first section, which
    // has no Acrobat.
    QTest::newRow("first section of a name only")
        << QByteArray("[Vantry]\nPdfFiles=p\n[Other]\nAcrobat=o\n[VANTRY]\nAcrobat=x\n") << v << a << kAbsent;
    QTest::newRow("first duplicate key wins")
        << QByteArray("[Vantry]\nAcrobat=1\nacrobat=2\n") << v << a << "1";
    // The bare line already counts as the key, without a value, and the search stops there instead
    // of going on to 2.
    QTest::newRow("key without equals shadows a later one")
        << QByteArray("[Vantry]\nAcrobat\nAcrobat=2\n") << v << a << kAbsent;
    QTest::newRow("split at the first equals") << QByteArray("[Vantry]\nAcrobat = b = c\n") << v << a << "b = c";
    QTest::newRow("empty value") << QByteArray("[Vantry]\nAcrobat=\n") << v << a << "";
    QTest::newRow("other section's key") << QByteArray("[Other]\nAcrobat=x\n") << v << a << kAbsent;
    QTest::newRow("keys before any section")
        << QByteArray("Acrobat=x\n[Vantry]\nPdfFiles=p\n") << v << a << kAbsent;
    // Quotes come off after the outer blanks are trimmed, which is how a value can keep blanks at
    // its ends.
    QTest::newRow("double quotes stripped") << QByteArray("[Vantry]\nAcrobat=\" x y \"\n") << v << a << " x y ";
    QTest::newRow("single quotes stripped") << QByteArray("[Vantry]\nAcrobat='x'\n") << v << a << "x";
    QTest::newRow("one pair only") << QByteArray("[Vantry]\nAcrobat=\"\"x\"\"\n") << v << a << "\"x\"";
    QTest::newRow("mismatched quotes kept") << QByteArray("[Vantry]\nAcrobat=\"x'\n") << v << a << "\"x'";
    // One character cannot be both the opening and the closing quote, so a pair needs a length of
    // at least two.
    QTest::newRow("lone quote kept") << QByteArray("[Vantry]\nAcrobat=\"\n") << v << a << "\"";
    QTest::newRow("empty quotes") << QByteArray("[Vantry]\nAcrobat=\"\"\n") << v << a << "";
    QTest::newRow("backslashes kept")
        << QByteArray("[Vantry]\nPdfFiles=D:\\MAGAZIN\\PDF\\\n") << v << "PdfFiles" << "D:\\MAGAZIN\\PDF\\";
    QTest::newRow("utf-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Vantry]\nAcrobat=D:\\L\xC3\xA9sen\n") << v << a << "D:\\L\u00E9sen";
    QTest::newRow("utf-8 without mark") << QByteArray("[Vantry]\nAcrobat=\xE2\x82\xAC\n") << v << a << "\u20AC";
    // These bytes are not valid UTF-8, so they are read as Windows-1252: 80 is the euro sign, 93
    // and 94 are curly quotes. 81 has no character there and comes through as U+0081.
    QTest::newRow("windows-1252")
        << QByteArray("[Vantry]\nAcrobat=\x80 \xE9 \x93q\x94 \x81\n") << v << a << "\u20AC \u00E9 \u201Cq\u201D \u0081";
    QTest::newRow("utf-16 byte-order mark")
        << utf16WithBom(QStringLiteral("[Vantry]\r\nAcrobat=\u00E9\r\n")) << v << a << "\u00E9";
    // Binary data must parse without trouble and simply hold no such key.
    QTest::newRow("not text at all")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0=\xff\x00[", 24) << v << a << kAbsent;
    QTest::newRow("NUL inside a value") << QByteArray("[Vantry]\nAcrobat=a\0b\n", 21) << v << a << QString::fromUtf8("a\0b", 3);
    QTest::newRow("empty file") << QByteArray() << v << a << kAbsent;

    // The parser itself sets no bound; the cut to 255 characters shows up only in the settings
    // read through readSettings.
    QByteArray longLine("[Vantry]\nAcrobat=");
    longLine.append(QByteArray(100000, 'x'));
    QTest::newRow("no line length limit") << longLine << v << a << QString(100000, QLatin1Char('x'));
}

void TestSettings::profileLookup()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(IniFile::parse(content).value(section, key).value_or(kAbsent), expected);
}

// Nothing is compared: the test passes if parsing and both lookups return. The seed is fixed, so a
// failing round comes back on the next run. Lengths run from 0 to 199, and the alphabet favours
// brackets, quotes, line ends and pieces of byte-order marks, with V and a so that the first
// lookup can sometimes match.
void TestSettings::parseSurvivesAnyBytes()
{
    QRandomGenerator random(20240601);
    const QByteArray alphabet("[]=;\"' \t\r\n\x1a\x80\xC3\xEF\xBB\xBF\xFF\xFE\0aV", 21);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(int(random.bounded(200)), Qt::Uninitialized);
        for (char& c : bytes)
            c = alphabet[int(random.bounded(alphabet.size()))];
        const IniFile file = IniFile::parse(bytes);
        (void)file.value(QStringLiteral("V"), QStringLiteral("a"));
        (void)file.value(QString(), QString());
    }
}

// The default covers both a file that does not exist and a key that the file lacks; the lookup
// between them shows that a given value wins.
void TestSettings::readProfileStringFallsBackToDefault()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(readProfileString(dir.filePath("missing.ini"), "Vantry", "Acrobat", "dflt"), QString("dflt"));
    writeFile(dir.filePath("x.ini"), "[Vantry]\nAcrobat=given\n");
    QCOMPARE(readProfileString(dir.filePath("x.ini"), "Vantry", "Acrobat", "dflt"), QString("given"));
    QCOMPARE(readProfileString(dir.filePath("x.ini"), "Vantry", "PdfFiles", "dflt"), QString("dflt"));
}

// Text that is not wholly a number in the range of int gives 12. Hexadecimal needs a mark, 0x, 0X
// or $: $1E is 1 * 16 + 14 = 30, while 1E alone is refused.
void TestSettings::lastIssueConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "30" << 30;
    QTest::newRow("0x") << "0x1E" << 30;
    QTest::newRow("0X lower digits") << "0X1e" << 30;
    QTest::newRow("dollar") << "$1E" << 30;
    QTest::newRow("dollar lower") << "$1e" << 30;
    QTest::newRow("word") << "thirty" << 12;
    QTest::newRow("empty") << "" << 12;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("plus sign") << "+7" << 7;
    // Leading zeros must not count towards overflow, however many there are.
    QTest::newRow("leading zeros") << "000000000000000000000030" << 30;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("too large") << "2147483648" << 12;
    QTest::newRow("far too large") << QString(40, QLatin1Char('9')) << 12;
    QTest::newRow("hex largest") << "0x7FFFFFFF" << 2147483647;
    // This is 2147483648, one above the largest int; it must be refused, not wrapped to a negative
    // number.
    QTest::newRow("hex too large") << "$80000000" << 12;
    QTest::newRow("mark alone") << "$" << 12;
    QTest::newRow("0x alone") << "0x" << 12;
    // Guards against taking the mark off and then passing the rest to a conversion that accepts a
    // mark again; the signed row does the same for a sign.
    QTest::newRow("mark twice") << "0x0x1E" << 12;
    QTest::newRow("signed hex") << "$-1" << 12;
    QTest::newRow("hex digits without mark") << "1E" << 12;
    QTest::newRow("trailing letters") << "30abc" << 12;
    QTest::newRow("inner blank") << "3 0" << 12;
    QTest::newRow("sign alone") << "-" << 12;
}

void TestSettings::lastIssueConversion()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(convertLastIssue(text), expected);
}

void TestSettings::settingsFilePresence()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programDir = dir.path() + QLatin1Char('/');
    QVERIFY(!settingsFilePresent(programDir));
    // A directory of the right name must not pass for the file. It is removed again because the
    // file written next needs the name.
    QVERIFY(QDir(dir.path()).mkdir("vantrycd.ini"));
    QVERIFY2(!settingsFilePresent(programDir), "a directory is no settings file");
    QVERIFY(QDir(dir.path()).rmdir("vantrycd.ini"));
    // Even an empty file counts as present; what it holds does not matter here.
    writeFile(dir.filePath("vantrycd.ini"), "");
    QVERIFY(settingsFilePresent(programDir));
    QVERIFY(settingsFilePresent(dir.path())); // without the trailing separator
    QCOMPARE(settingsFilePath(dir.path()), dir.filePath("vantrycd.ini"));
}

void TestSettings::readSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("acrobat");
    QTest::addColumn<QString>("pdfFiles");
    QTest::addColumn<QString>("sourceFiles");
    QTest::addColumn<int>("lastIssue");

    // What each setting becomes when its key is absent; LastIssue then becomes 12. The paths begin
    // with a drive letter, so they count as absolute and get no program directory in front.
    const QString dA = QStringLiteral("C:\\ACROREAD\\ACROREAD.EXE");
    const QString dP = QStringLiteral("C:\\QVRCOLL\\PDF\\");
    const QString dS = QStringLiteral("C:\\QVRCOLL\\DISKS\\");

    QTest::newRow("only LastIssue 30") << QByteArray("[Vantry]\r\nLastIssue=30\r\n") << dA << dP << dS << 30;
    QTest::newRow("LastIssue 0x1E") << QByteArray("[Vantry]\r\nLastIssue=0x1E\r\n") << dA << dP << dS << 30;
    QTest::newRow("LastIssue $1E") << QByteArray("[Vantry]\r\nLastIssue=$1E\r\n") << dA << dP << dS << 30;
    QTest::newRow("LastIssue thirty") << QByteArray("[Vantry]\r\nLastIssue=thirty\r\n") << dA << dP << dS << 12;
    QTest::newRow("LastIssue empty") << QByteArray("[Vantry]\r\nLastIssue=\r\n") << dA << dP << dS << 12;
    // The quotes are gone before the text is converted, so this is 40 and not the fallback.
    QTest::newRow("LastIssue quoted") << QByteArray("[Vantry]\r\nLastIssue=\"40\"\r\n") << dA << dP << dS << 40;
    QTest::newRow("empty file") << QByteArray() << dA << dP << dS << 12;
    QTest::newRow("no section")
        << QByteArray("Acrobat=/usr/bin/reader\nLastIssue=30\n") << dA << dP << dS << 12;
    QTest::newRow("all four, names in other case")
        << QByteArray("; collection on the second drive\n[VANTRY]\nacrobat = D:\\READER\\AR.EXE\n"
                      "PDFFILES = D:\\MAGAZIN\\PDF\\\nsourcefiles=D:\\MAGAZIN\\DISKS\\\nLASTISSUE = 24\n")
        << "D:\\READER\\AR.EXE" << "D:\\MAGAZIN\\PDF\\" << "D:\\MAGAZIN\\DISKS\\" << 24;
    // S becomes the program's directory followed by S, with no separator added at the end, while
    // the bare reader name A stays as written.
    QTest::newRow("a missing key")
        << QByteArray("[Vantry]\nAcrobat=A\nSourceFiles=S\nLastIssue=5\n") << "A" << dP << "<dir>S" << 5;
    // An empty value is given, not absent: it yields the program's directory itself instead of the
    // default.
    QTest::newRow("empty string value")
        << QByteArray("[Vantry]\nPdfFiles=\n") << dA << "<dir>" << dS << 12;
    QTest::newRow("no trailing separator kept")
        << QByteArray("[Vantry]\nPdfFiles=D:\\PDF\n") << dA << "D:\\PDF" << dS << 12;
    QTest::newRow("duplicate sections and keys")
        << QByteArray("[Vantry]\nAcrobat=first\nAcrobat=second\n[Vantry]\nPdfFiles=later\n")
        << "first" << dP << dS << 12;
    // A reader name without a separator is left alone, so that it can be found on the PATH; the
    // two places are put under the program's directory, and a leading "./" disappears.
    QTest::newRow("relative places from the program's directory")
        << QByteArray("[Vantry]\nAcrobat=reader\nPdfFiles=PDF/\nSourceFiles=./DISKS/\n") << "reader" << "<dir>PDF/"
        << "<dir>DISKS/" << 12;
    QTest::newRow("relative reader from the program's directory")
        << QByteArray("[Vantry]\nAcrobat=bin/reader -n\n") << "<dir>bin/reader -n" << dP << dS << 12;
    QTest::newRow("reader in the program's directory")
        << QByteArray("[Vantry]\nAcrobat=./reader\n") << "<dir>reader" << dP << dS << 12;
    QTest::newRow("reader with a blank written quoted")
        << QByteArray("[Vantry]\nAcrobat=\"/opt/My Reader/read\"\n") << "\"/opt/My Reader/read\"" << dP << dS << 12;
    // The reader keeps its quotes when it holds a blank, since the blank would otherwise part the
    // program from its options. The directory goes inside the opening quote.
    QTest::newRow("relative reader with a blank written quoted")
        << QByteArray("[Vantry]\nAcrobat=\"my tools/read\"\n") << "\"<dir>my tools/read\"" << dP << dS << 12;
    // The value starts with a quote but does not end with one, so no pair is stripped and the
    // options stay outside the quotes.
    QTest::newRow("quoted reader with its options")
        << QByteArray("[Vantry]\nAcrobat=\"/opt/My Reader/read\" -n\n") << "\"/opt/My Reader/read\" -n" << dP << dS << 12;
    QTest::newRow("relative prefix without separator")
        << QByteArray("[Vantry]\nPdfFiles=PDF\n") << dA << "<dir>PDF" << dS << 12;
    QTest::newRow("absolute places as they are")
        << QByteArray("[Vantry]\nPdfFiles=/media/disc/PDF/\nSourceFiles=\\\\server\\DISKS\\\n") << dA << "/media/disc/PDF/"
        << "\\\\server\\DISKS\\" << 12;
    // The literal is split after DC because C is a hexadecimal digit and would be read as part of
    // the escape.
    QTest::newRow("windows-1252 path")
        << QByteArray("[Vantry]\nPdfFiles=D:\\B\xDC" "CHER\\\n") << dA << "D:\\B\u00DCCHER\\" << dS << 12;
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Vantry]\nSourceFiles=/media/disc/DISKS/\n") << dA << dP << "/media/disc/DISKS/" << 12;
    QTest::newRow("not text at all")
        << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24) << dA << dP << dS << 12;

    QByteArray longValue("[Vantry]\nAcrobat=");
    longValue.append(QByteArray(300, 'a'));
    QTest::newRow("300-character value cut to 255") << longValue << QString(255, QLatin1Char('a')) << dP << dS << 12;

    // Only the whole lines within the size bound are read: what lies beyond, and
    // the line the bound cuts, count as absent.
    const QByteArray head("[Vantry]\nLastIssue=30\n;");
    // The head ends in a semicolon, so the padding is one long comment. Its newline is the last
    // byte within the bound and PdfFiles starts just past it, while LastIssue before the padding
    // is still read.
    QByteArray padded = head + QByteArray(limits::SettingsFileBytes - head.size() - 1, ' ') + "\nPdfFiles=/pdf/\n";
    QTest::newRow("key beyond the size bound") << padded << dA << dP << dS << 30;
    // The bound falls 19 bytes into the Acrobat line, after "Acrobat=/usr/bin/re". Using that
    // piece would start a wrong program, so the default must come back.
    QByteArray cut = head + QByteArray(limits::SettingsFileBytes - head.size() - 20, ' ') + "\nAcrobat=/usr/bin/reader-beyond\n";
    QTest::newRow("line cut by the size bound") << cut << dA << dP << dS << 30;
    // The Acrobat line and its newline end 15 bytes before the bound, so the line is whole and
    // counts.
    QByteArray within = head + QByteArray(limits::SettingsFileBytes - head.size() - 40, ' ') + "\nAcrobat=/usr/bin/reader\n";
    QTest::newRow("last key within the size bound") << within << "/usr/bin/reader" << dP << dS << 30;
}

void TestSettings::readSettings()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("vantrycd.ini"), content);

    // Qualified because the slot of the same name hides the free function inside this class.
    const Settings settings = vantry::readSettings(dir.path() + QLatin1Char('/'));
    // "<dir>" stands for the program's directory with its separator.
    auto placed = [&](QString text) { return text.replace(QStringLiteral("<dir>"), dir.path() + QLatin1Char('/')); };
    QFETCH(QString, acrobat);
    QCOMPARE(settings.acrobat, placed(acrobat));
    QFETCH(QString, pdfFiles);
    QFETCH(QString, sourceFiles);
    QCOMPARE(settings.pdfFiles, placed(pdfFiles));
    QCOMPARE(settings.sourceFiles, placed(sourceFiles));
    // QTEST fetches the expected column by its name, so no QFETCH is needed for it.
    QTEST(int(settings.lastIssue), "lastIssue");
}

void TestSettings::unreadableFileGivesDefaults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("vantrycd.ini");
    if (::geteuid() == 0) {
        // Root reads any file; a name that cannot be opened for reading stands in.
        QVERIFY(QDir(dir.path()).mkdir("vantrycd.ini"));
    } else {
        // Both values differ from the defaults, so the checks below would notice if the file were
        // read after all.
        writeFile(file, "[Vantry]\nAcrobat=given\nLastIssue=30\n");
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    }
    const Settings settings = vantry::readSettings(dir.path());
    QCOMPARE(settings.acrobat, QString("C:\\ACROREAD\\ACROREAD.EXE"));
    QCOMPARE(settings.pdfFiles, QString("C:\\QVRCOLL\\PDF\\"));
    QCOMPARE(settings.sourceFiles, QString("C:\\QVRCOLL\\DISKS\\"));
    QCOMPARE(settings.lastIssue, 12);
}

// The reader setting as the View command starts it: the program is one word,
// taken from the program's directory when it is written relative.
void TestSettings::readerStartsAsWritten_data()
{
    QTest::addColumn<QByteArray>("acrobat");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("bare name on the PATH") << QByteArray("mupdf") << "mupdf" << QStringList{};
    QTest::newRow("relative") << QByteArray("tools/read -n") << "<dir>tools/read" << QStringList{"-n"};
    QTest::newRow("quoted whole with a blank") << QByteArray("\"/opt/My Reader/read\"") << "/opt/My Reader/read"
                                               << QStringList{};
    // Only the outer single quotes come off. The double quotes belong to the directory's name, and
    // the blank does not split the program.
    QTest::newRow("quoted whole, relative, quote inside")
        << QByteArray("'my \"tools\"/read'") << "<dir>my \"tools\"/read" << QStringList{};
    QTest::newRow("quoted program and an option") << QByteArray("\"/opt/My Reader/read\" -n") << "/opt/My Reader/read"
                                                  << QStringList{"-n"};
}

void TestSettings::readerStartsAsWritten()
{
    QFETCH(QByteArray, acrobat);
    QFETCH(QString, program);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The value is joined in as raw bytes, so the quotes in a row reach the file exactly as
    // written.
    writeFile(dir.filePath("vantrycd.ini"), "[Vantry]\nPdfFiles=/pdf/\nAcrobat=" + acrobat + "\n");
    const Settings settings = vantry::readSettings(dir.path());
    // Only builds the request; no program is started. For this article the file name comes from
    // the 7, padded to four digits, and the PdfFiles setting goes in front: /pdf/0007.PDF.
    const LaunchRequest request = documentLaunchRequest(settings.acrobat, settings.pdfFiles, "Article", 3, 7);
    QCOMPARE(request.program, program.replace(QStringLiteral("<dir>"), dir.path() + QLatin1Char('/')));
    // The document follows the reader's own options as the last argument.
    QCOMPARE(request.arguments, options << QStringLiteral("/pdf/0007.PDF"));
}

// Needs no display, as these tests open no window.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
