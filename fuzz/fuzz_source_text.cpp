// The viewer's decoding of a companion-disk file: valid UTF-8 comes back
// losslessly (a leading byte-order mark dropped), anything else is Windows-1252
// with one character per byte; CR LF becomes LF either way.
#include "FuzzFixture.h"

#include "diskfiles/SourceText.h"

#include <QByteArray>

using namespace vantry;
using namespace vantry::fuzz;

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const QByteArray& b)
{
    qsizetype i = 0;
    const qsizetype n = b.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        int len;
        char32_t min, cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(b[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Windows-1252 as the disks were written; the five unassigned bytes keep their value.
char16_t cp1252(unsigned char b)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b);
}

QByteArray withLf(QByteArray b) { return b.replace("\r\n", "\n"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decodeSourceText(bytes);

    if (isValidUtf8(bytes)) {
        QByteArray want = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        want = withLf(want);
        FUZZ_CHECK(text.toUtf8() == want, "valid UTF-8 of %lld bytes decoded as %s", qlonglong(bytes.size()),
                   shown(text).constData());
    } else {
        const QByteArray lf = withLf(bytes);
        FUZZ_CHECK(text.size() == lf.size(), "%lld bytes of Windows-1252 gave %lld characters",
                   qlonglong(lf.size()), qlonglong(text.size()));
        for (qsizetype i = 0; i < lf.size(); ++i)
            FUZZ_CHECK(text[i].unicode() == cp1252(static_cast<unsigned char>(lf[i])),
                       "byte %lld (0x%02x) decoded as U+%04x", qlonglong(i), unsigned(static_cast<unsigned char>(lf[i])),
                       unsigned(text[i].unicode()));
    }
    return 0;
}
