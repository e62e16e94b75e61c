// The author directory's text handling: the biography split into memo lines
// and the name taken back out of an entry text.
#include "FuzzFixture.h"

#include "browser/MainWindow.h"
#include "data/AuthorDirectory.h"


#include <QPlainTextEdit>
#include <QTextDocument>

using namespace vantry;
using namespace vantry::fuzz;

namespace {

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// The lines joined again are the biography less blanks at the start and the end
// of each line; a line ends in CR or LF only as its last character, never holds
// a full stop followed by a blank, and is at most 255 characters long.
void checkSplit(const QByteArray& bio)
{
    const QStringList lines = splitBiography(bio);
    const QString text = QString::fromUtf8(bio);
    if (text.isEmpty()) {
        FUZZ_CHECK(lines.isEmpty(), "an empty biography gave %lld lines", qlonglong(lines.size()));
        return;
    }
    FUZZ_CHECK(!lines.isEmpty(), "a biography of %lld characters gave no line", qlonglong(text.size()));

    qsizetype pos = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const QList<uint> chars = line.toUcs4();
        FUZZ_CHECK(chars.size() <= 255, "line %lld has %lld characters", qlonglong(n), qlonglong(chars.size()));
        FUZZ_CHECK(line.isEmpty() || (line.front() != u' ' && line.back() != u' '), "line %lld keeps a blank at an end: %s",
                   qlonglong(n), shown(line).constData());
        for (qsizetype k = 0; k + 1 < line.size(); ++k) {
            FUZZ_CHECK(!isLineEnd(line[k]), "line %lld holds a line end inside: %s", qlonglong(n), shown(line).constData());
            FUZZ_CHECK(!(line[k] == u'.' && line[k + 1] == u' '), "line %lld holds a sentence end inside: %s",
                       qlonglong(n), shown(line).constData());
        }
        // Blanks between the lines are what the split removed; the line itself
        // stands in the biography as it is.
        while (pos < text.size() && text[pos] == u' ')
            ++pos;
        FUZZ_CHECK(QStringView(text).sliced(pos).startsWith(line), "line %lld %s is not the biography at %lld: %s",
                   qlonglong(n), shown(line).constData(), qlonglong(pos), shown(text.mid(pos, 300)).constData());
        pos += line.size();
    }
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    FUZZ_CHECK(pos == text.size(), "the lines end at %lld of %lld characters", qlonglong(pos), qlonglong(text.size()));
}

// The memo shows one paragraph per line, without the line ends that closed them.
void checkMemo(const QByteArray& bio)
{
    static QPlainTextEdit* memo = [] {
        ensureApplication();
        return new QPlainTextEdit;
    }();
    fillBiographyBox(memo, bio);
    const QStringList lines = splitBiography(bio);
    if (lines.join(QString()).contains(QChar::ParagraphSeparator))
        return; // the document breaks there too
    FUZZ_CHECK(memo->document()->blockCount() == qMax<qsizetype>(1, lines.size()), "%lld lines gave %d paragraphs",
               qlonglong(lines.size()), memo->document()->blockCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkSplit(bytes);
    // Laying out the memo costs a hundred times the split: every 16th input.
    static unsigned runs = 0;
    if (++runs % 16 == 1)
        checkMemo(bytes);
    return 0;
}
