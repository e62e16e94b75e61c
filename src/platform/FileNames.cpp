/*
 * Converts file names between system bytes and QString so that bytes outside UTF-8 survive the
 * round trip. Decoding and encoding both work in runs: valid text is converted in one piece, and
 * each stray byte between two runs is mapped by itself. The path functions add a second step, in
 * which heldDirectoryName() splits off a leading /proc/self/fd/N and reads where it points.
 * shownPath() and pathBytes() then put that target in place of the prefix, while heldDirectoryOf()
 * returns the prefix itself.
 */
#include "platform/FileNames.h"

#include <optional>
#include <utility>

#include <unistd.h>


namespace vantry {
namespace {

constexpr char16_t kRawByteBase = 0xDC00;

// A low surrogate that follows a high one is half of a real character (U+1F4C0 ends in U+DCC0).
bool isRawByte(const QString& name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !name[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence at `i`, 0 when the byte there begins none.
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype i)
{
    // Where char is signed, a byte such as 0xC3 would be negative and pass the test for ASCII
    // below; the cast prevents that.
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t value = 0;
    // 0xC0 and 0xC1 could begin only overlong forms, and 0xF5 upwards only values past U+10FFFF.
    // They end in the last branch, as does a continuation byte with no lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as stray bytes; this test also keeps the
    // loop below within the array.
    if (i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length. E0 80 AF decodes to 0x2F, below the 0x800 that three bytes
    // must reach, so it is refused.
    if (value < least[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QString fileNameFromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    // Decodes the valid bytes from runStart up to i, so it must run before i moves past a stray
    // byte. For "CAF\xC9.TXT" it adds "CAF" at i = 3, U+DCC9 follows, and the call after the loop
    // adds ".TXT".
    const auto flushRun = [&] {
        if (i > runStart)
            name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
    };
    while (i < bytes.size()) {
        const qsizetype length = utf8SequenceAt(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        flushRun();
        name += QChar(char16_t(kRawByteBase + static_cast<unsigned char>(bytes[i])));
        runStart = ++i;
    }
    flushRun();
    return name;
}

QByteArray fileNameBytes(const QString& name)
{
    if (!holdsRawBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isRawByte(name, i))
            continue;
        bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        bytes += char(name[i].unicode() - kRawByteBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).sliced(runStart).toUtf8();
    return bytes;
}

bool holdsRawBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isRawByte(name, i))
            return true;
    return false;
}

QString shownFileName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isRawByte(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

namespace {

// The directory's own name when the path goes through a descriptor held open.
std::optional<std::pair<QByteArray, qsizetype>> heldDirectoryName(const QString& path)
{
    // By hand: a regular expression refuses a string that holds a lone surrogate.
    static const QString prefix = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(prefix))
        return std::nullopt;
    qsizetype end = prefix.size();
    // isDigit() also accepts digits of other scripts; the limit to ASCII keeps the toLatin1()
    // below exact.
    while (end < path.size() && path[end].isDigit() && path[end].unicode() < 0x80)
        ++end;
    // The number must be there and end the path or be followed by a slash: "/proc/self/fd/12/x"
    // passes, "/proc/self/fd/12x" does not.
    if (end == prefix.size() || (end < path.size() && path[end] != QLatin1Char('/')))
        return std::nullopt;
    char target[4096];
    const QByteArray link = path.left(end).toLatin1();
    // readlink() adds no terminating zero and cuts a long target silently, so a result that fills
    // the buffer is refused as possibly incomplete.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
        return std::nullopt;
    return std::pair{QByteArray(target, length), end};
}

} // namespace

QString shownPath(const QString& path)
{
    const auto held = heldDirectoryName(path);
    if (!held)
        return shownFileName(path);
    // The rest keeps its leading slash: if descriptor 7 is open on /mnt/cd,
    // "/proc/self/fd/7/A.PAS" becomes "/mnt/cd/A.PAS".
    return shownFileName(fileNameFromBytes(held->first) + path.mid(held->second));
}

QString heldDirectoryOf(const QString& path)
{
    const auto held = heldDirectoryName(path);
    // Also empty when the link cannot be read, for instance because the descriptor is closed.
    return held ? path.left(held->second) : QString();
}

QByteArray pathBytes(const QString& path)
{
    const auto held = heldDirectoryName(path);
    if (!held)
        return fileNameBytes(path);
    // The target is already in the system's bytes and is used as read; only the rest needs
    // converting.
    return held->first + fileNameBytes(path.mid(held->second));
}

} // namespace vantry
