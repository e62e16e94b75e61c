// Text from outside: valid UTF-8 as UTF-8, anything else as Windows-1252.
#include "platform/TextDecoding.h"

#include <QTest>

using namespace vantry;

namespace {

// Windows-1252 as the program has always read it: Latin-1 except 0x80-0x9F, where
// the five unassigned bytes keep their control-code value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80 to 0x9F go through the table, with 0x80 as entry 0: byte 0x80 gives U+20AC, while byte
// 0x41 is simply U+0041.
char16_t expectedCharacter(int byte) { return byte >= 0x80 && byte <= 0x9F ? Cp1252High[byte - 0x80] : char16_t(byte); }

} // namespace

class TextDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void everyByteDecodesAsWindows1252()
    {
        // The counter is an int because an eight-bit one could never reach 256 and would loop
        // forever.
        for (int byte = 0; byte < 256; ++byte) {
            const QString text = fromWindows1252(QByteArray(1, char(byte)));
            // Byte 0 must also give one character and not an empty text. Checking the size first
            // keeps text[0] in range.
            QCOMPARE(text.size(), 1);
            QVERIFY2(text[0].unicode() == expectedCharacter(byte),
                     qPrintable(QStringLiteral("byte 0x%1 decoded as U+%2")
                                    .arg(byte, 2, 16, QLatin1Char('0'))
                                    .arg(text[0].unicode(), 4, 16, QLatin1Char('0'))));
        }
    }

    void allBytesInOneText()
    {
        // The text begins with a NUL, so this also shows that decoding goes by the length and does
        // not stop there.
        QByteArray bytes;
        QString expected;
        for (int byte = 0; byte < 256; ++byte) {
            bytes.append(char(byte));
            expected.append(QChar(expectedCharacter(byte)));
        }
        QCOMPARE(fromWindows1252(bytes), expected);
        // Byte 0x80 follows 0x7F here, and in UTF-8 it cannot begin a character. One such place
        // turns the whole text to Windows-1252, not just the bytes around it.
        QCOMPARE(decodeUtf8OrWindows1252(bytes), expected); // not valid UTF-8
    }

    void validUtf8StaysUtf8()
    {
        // The two-byte and three-byte sequences become one character each. Read as Windows-1252
        // their seven bytes would give seven characters.
        QCOMPARE(decodeUtf8OrWindows1252("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac"), QStringLiteral(u"Grüß €"));
        QCOMPARE(decodeUtf8OrWindows1252(QByteArray()), QString());
    }
};

QTEST_GUILESS_MAIN(TextDecodingTest)
#include "test_text_decoding.moc"
