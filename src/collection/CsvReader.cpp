/*
 * Reads CSV as a stream of bytes and hands over each record once its line has ended. readCsvFile
 * opens and checks the source, then feeds it in blocks to a CsvParser, whose state lives in
 * members, so a block may end anywhere, even inside a character or a CR LF pair. After the last
 * block finish() must be called, or a last record without a line end would be lost. Records are
 * handed over before the rest is read, so a later fault can follow records already taken.
 */
#include "collection/CsvReader.h"
#include "platform/Error.h"
#include "platform/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantry {
namespace {

// Takes the bytes as they come, so that nothing but the records is held and
// every bound is met while reading, not after.
class CsvParser {
public:
    // `take` is held by reference and must outlive the parser; the bounds are copied.
    CsvParser(QString name, const CsvBounds& bounds, const std::function<void(const CsvRecord&)>& take)
        : name_(std::move(name)), bounds_(bounds), take_(take)
    {
    }

    void feed(const char* data, qsizetype size)
    {
        // The total is tested before the block is parsed, so no record is taken from the block
        // that passes the bound.
        total_ += size;
        if (total_ > bounds_.fileBytes)
            throw Error(kind::File, QStringLiteral("%1: longer than %2, the bound of a CSV file")
                                        .arg(name_, byteCountText(bounds_.fileBytes)));
        for (qsizetype i = 0; i < size; ++i)
            take(data[i]);
    }

    void finish()
    {
        // Fewer than three bytes came, all matching the start of a byte-order mark. They are text
        // after all and go through the parser: a file of just EF BB then fails as not UTF-8.
        if (!headDone_) {
            headDone_ = true;
            if (head_ != "\xEF\xBB\xBF")
                for (char b : QByteArray(head_))
                    take(b);
        }
        // The last byte was a quote inside a quoted field. With nothing after it to double it, it
        // closes the field.
        if (afterQuoteInQuoted_) {
            afterQuoteInQuoted_ = false;
            quoted_ = false;
            afterQuote_ = true;
        }
        if (pendingCr_)
            endLine();
        if (quoted_)
            throw Error(kind::File, QStringLiteral("%1, line %2: a quoted field is not closed").arg(name_).arg(record_.line));
        // Takes a last line without a line end. "a," counts as well: one field is finished and an
        // empty second one follows. After a closing line end both tests are false, so no extra
        // record arises.
        if (fieldStarted_ || !record_.fields.isEmpty())
            endRecord();
    }

private:
    void take(char c)
    {
        // A byte-order mark is no part of the first field.
        if (head_.size() < 3 && !headDone_) {
            // Bytes are held back as long as they could still be a byte-order mark. At the first
            // that does not fit, the held ones are parsed as text.
            head_.append(c);
            if (QByteArrayView("\xEF\xBB\xBF").startsWith(head_)) {
                if (head_.size() == 3)
                    headDone_ = true;
                return;
            }
            // Set before the bytes are replayed, or take() would collect them again.
            headDone_ = true;
            const QByteArray bytes = head_;
            for (char b : bytes)
                take(b);
            return;
        }
        // A CR waits for the next byte, so that CR LF ends one line and not two. A lone CR ends
        // the line too, and the byte after it starts the next record.
        if (pendingCr_) {
            pendingCr_ = false;
            endLine();
            if (c == '\n')
                return;
        }
        // Counts separators and quotes as well as text; endRecord() sets it back.
        if (++recordBytes_ > bounds_.recordBytes)
            fail(QStringLiteral("the record is longer than %1, the bound of a record").arg(byteCountText(bounds_.recordBytes)));
        if (quoted_) {
            // A quote in a quoted field means something only with the byte after it. In "a""b" the
            // second quote of the pair makes one quote of text; before a comma or a line end it
            // closes the field.
            if (afterQuoteInQuoted_) {
                afterQuoteInQuoted_ = false;
                if (c == '"') {
                    append(c);
                    return;
                }
                // No return here: the byte after the closing quote goes on to the tests below,
                // where it ends the field or is refused.
                quoted_ = false;
                afterQuote_ = true;
            } else if (c == '"') {
                afterQuoteInQuoted_ = true;
                return;
            } else {
                // Only LF is counted, so a CR LF inside quotes adds one line.
                if (c == '\n')
                    ++line_;
                append(c);
                return;
            }
        }
        if (c == ',') {
            endField();
        } else if (c == '\r') {
            pendingCr_ = true;
        } else if (c == '\n') {
            endLine();
        } else if (c == '"' && !fieldStarted_) {
            quoted_ = true;
            fieldStarted_ = true;
        } else {
            // Even a space between the closing quote and the comma is refused.
            if (afterQuote_)
                fail(QStringLiteral("text after a closing quote"));
            if (c == '"')
                fail(QStringLiteral("a quote inside an unquoted field"));
            append(c);
            fieldStarted_ = true;
        }
    }

    void append(char c)
    {
        const uchar u = uchar(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            fail(u == 0 ? QStringLiteral("a NUL byte") : QStringLiteral("the control character 0x%1").arg(u, 2, 16, QLatin1Char('0')));
        // Tested before the byte is added, so the buffer never passes the bound, which counts
        // bytes and not characters.
        if (field_.size() >= bounds_.fieldBytes)
            fail(QStringLiteral("the field is longer than %1, the bound of a field").arg(byteCountText(bounds_.fieldBytes)));
        field_.append(c);
    }

    // The line a fault stands on, and the field by the header's name where there is one.
    [[noreturn]] void fail(const QString& what) const
    {
        const int column = int(record_.fields.size());
        QString where = QStringLiteral("%1, line %2, field ").arg(name_).arg(line_);
        // In the header record itself no names are known yet, so the field is given by its number,
        // from 1.
        if (!header_.isEmpty() && column < header_.size() && !header_[column].trimmed().isEmpty())
            where += QLatin1Char('"') + header_[column].trimmed() + QLatin1Char('"');
        else
            where += QString::number(column + 1);
        throw Error(kind::File, where + QStringLiteral(": ") + what);
    }

    void endField()
    {
        // Decoded field by field: in UTF-8 the bytes of commas, quotes and line ends are never
        // part of a longer character. Being stateless, the decoder reports a sequence cut off at
        // the field's end as an error.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(field_);
        if (decoder.hasError())
            fail(QStringLiteral("the text is not UTF-8"));
        record_.fields.append(std::move(text));
        field_.clear();
        fieldStarted_ = afterQuote_ = false;
    }

    void endLine()
    {
        // Counted first, because endRecord() stamps the next record with this number.
        ++line_;
        endRecord();
    }

    void endRecord()
    {
        endField();
        // A blank line arrives as a single empty field; it is dropped and does not count towards
        // the bound. The header does count.
        if (!(record_.fields.size() == 1 && record_.fields.first().isEmpty())) {
            if (++records_ > bounds_.records)
                throw Error(kind::File, QStringLiteral("%1, line %2: more than %3 records, the bound of a CSV file")
                                            .arg(name_).arg(record_.line).arg(bounds_.records));
            if (header_.isEmpty())
                header_ = record_.fields;
            take_(record_);
        }
        record_ = CsvRecord();
        record_.line = line_;
        recordBytes_ = 0;
    }

    QString name_;
    CsvBounds bounds_;
    const std::function<void(const CsvRecord&)>& take_;
    QStringList header_;
    CsvRecord record_{1, {}};
    QByteArray field_;
    qint64 total_ = 0, recordBytes_ = 0, records_ = 0;
    int line_ = 1;
    QByteArray head_;
    bool headDone_ = false, quoted_ = false, afterQuoteInQuoted_ = false, fieldStarted_ = false, afterQuote_ = false,
         pendingCr_ = false;
};

QString fileTypeText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

} // namespace

// Uses the largest unit that divides the number exactly, so nothing is rounded: 4194304 gives "4
// MiB", but 1536 gives "1536 bytes".
QString byteCountText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

void readCsvFile(const QString& path, const std::function<void(const CsvRecord&)>& take, const CsvBounds& bounds)
{
    const bool standardInput = path == QLatin1String("-");
    const QString name = standardInput ? QStringLiteral("standard input") : QDir::toNativeSeparators(path);
    // Stays unset for standard input, whose descriptor is not this function's to close.
    FileDescriptor own;
    int fd = STDIN_FILENO;
    if (!standardInput) {
        // Not blocking, so that a FIFO without a writer is refused instead of waited on.
        own.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!own.valid())
            throw Error(kind::File, QStringLiteral("Cannot open file %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        fd = own.get();
        struct stat st {};
        // Asked of the open descriptor and not of the path, so the file tested is the one that is
        // read.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            throw Error(kind::File, QStringLiteral("%1: %2, not a regular file").arg(name, fileTypeText(st.st_mode)));
        // Refuses a long file before reading it. The parser still counts, since standard input
        // skips this test and a file may grow.
        if (st.st_size > bounds.fileBytes)
            throw Error(kind::File, QStringLiteral("%1: longer than %2, the bound of a CSV file")
                                        .arg(name, byteCountText(bounds.fileBytes)));
    }
    CsvParser parser(name, bounds, take);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(kind::File, QStringLiteral("Cannot read %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        parser.feed(buffer.constData(), n);
    }
    parser.finish();
}

QList<CsvRecord> readCsvFile(const QString& path, const CsvBounds& bounds)
{
    QList<CsvRecord> records;
    readCsvFile(path, [&records](const CsvRecord& r) { records.append(r); }, bounds);
    return records;
}

QList<CsvRecord> parseCsv(const QByteArray& data, const QString& name, const CsvBounds& bounds)
{
    QList<CsvRecord> records;
    // A named std::function, because the parser keeps a reference to it until finish().
    const std::function<void(const CsvRecord&)> take = [&records](const CsvRecord& r) { records.append(r); };
    CsvParser parser(name, bounds, take);
    parser.feed(data.constData(), data.size());
    parser.finish();
    return records;
}

} // namespace vantry
