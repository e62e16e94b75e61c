#include "diskfiles/SourceText.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "platform/TextDecoding.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantry {
namespace {

Error tooLarge(const QString& fileName, qint64 size)
{
    return Error(kind::File, QStringLiteral("File %1 is too large to view (%2 MB; the viewer takes at most %3 MB)")
                                 .arg(shownPath(fileName))
                                 .arg(size / (1024 * 1024))
                                 .arg(MaxViewedFileSize / (1024 * 1024)));
}

// CR LF to LF in place; a CR alone stays. A search for each CR, not a pattern
// match over every character: most files have none, and a 5 MB one took 12 ms.
void joinLineEnds(QString& text)
{
    qsizetype in = text.indexOf(u'\r');
    if (in < 0)
        return;
    QChar* const data = text.data();
    const qsizetype size = text.size();
    const QStringView view(data, size);
    qsizetype out = in;
    while (in < size) {
        qsizetype cr = view.indexOf(u'\r', in);
        if (cr < 0)
            cr = size;
        std::memmove(data + out, data + in, size_t(cr - in) * sizeof(QChar));
        out += cr - in;
        if (cr == size)
            break;
        if (cr + 1 == size || data[cr + 1] != u'\n')
            data[out++] = data[cr];
        in = cr + 1;
    }
    text.truncate(out);
}

} // namespace

QString decodeSourceText(const QByteArray& bytes)
{
    QString text = decodeUtf8OrWindows1252(bytes);
    joinLineEnds(text);
    return text;
}

QString loadSourceText(const QString& fileName)
{
    // Without waiting: the open of a FIFO would wait for a writer for ever.
    const FileDescriptor file(
        ::open(fileNameBytes(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    // Only a regular file has an end; a device, a pipe or a socket could be read for ever.
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(kind::File, QStringLiteral("Cannot open file %1").arg(shownPath(fileName)));
    if (st.st_size > MaxViewedFileSize)
        throw tooLarge(fileName, st.st_size);

    // The bytes read count, not the size the system gives (0 for the system's own
    // files, and a file can grow while it is read): one more than the limit tells.
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, MaxViewedFileSize) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > MaxViewedFileSize)
                throw tooLarge(fileName, filled);
            bytes.resize(std::min<qsizetype>(std::max<qsizetype>(filled * 2, 4096), MaxViewedFileSize + 1));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(kind::File, QStringLiteral("Cannot read file %1").arg(shownPath(fileName)));
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    return decodeSourceText(bytes);
}

} // namespace vantry
