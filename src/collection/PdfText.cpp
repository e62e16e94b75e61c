#include "collection/PdfText.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>

namespace vantry {

bool PdfText::empty() const
{
    for (const QString& page : pages)
        for (QChar c : page)
            if (c.isLetterOrNumber())
                return false;
    return true;
}

QString searchableText(const QString& text)
{
    // Qt PDF already splits most ligatures; a font that maps "ﬁ" to one character still must find "file".
    QString folded = text.normalized(QString::NormalizationForm_KC);
    for (QChar& c : folded)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return folded;
}

namespace {

bool isBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Qt PDF's text engine guesses a page's writing direction from how its text covers
// the page; a few lines of singly placed glyphs (as QPdfWriter writes them) can pass
// for vertical writing, and then each glyph to the right starts a line ("T\nh\ne\ng\nrid").
// Only such pages are rebuilt, so pages that read well keep the engine's text.
bool looksBrokenIntoGlyphs(const QString& text)
{
    int lines = 0, single = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView word = line.trimmed();
        if (word.isEmpty())
            continue;
        ++lines;
        if (word.size() == 1)
            ++single;
    }
    return single >= 4 && single * 2 > lines;
}

// Rebuilds such a page from the glyphs' boxes: a break between two glyphs of one
// line (vertically overlapping, the second to the right) goes, and becomes a blank
// where the gap is as wide as a space; real line breaks stay.
QString rejoinGlyphLines(QPdfDocument& document, int page, const QString& text)
{
    QList<QRectF> boxes(text.size());
    QList<qreal> heights;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isSpace())
            continue;
        boxes[i] = document.getSelectionAtIndex(page, i, 1).boundingRectangle();
        if (!boxes[i].isEmpty())
            heights.append(boxes[i].height());
    }
    if (heights.isEmpty())
        return text;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const qreal spaceGap = 0.4 * heights[heights.size() / 2];

    QString joined;
    joined.reserve(text.size());
    int last = -1; // the last glyph written
    for (int i = 0; i < text.size(); ++i) {
        if (!isBreak(text[i])) {
            joined.append(text[i]);
            if (!boxes[i].isEmpty())
                last = i;
            continue;
        }
        int end = i;
        while (end < text.size() && isBreak(text[end]))
            ++end;
        const int next = end < text.size() ? end : -1;
        bool sameLine = false;
        if (last >= 0 && next >= 0 && !boxes[next].isEmpty()) {
            const QRectF& a = boxes[last];
            const QRectF& b = boxes[next];
            sameLine = b.center().y() > a.top() && b.center().y() < a.bottom() && b.left() >= a.center().x();
            if (sameLine && b.left() - a.right() > spaceGap)
                joined.append(QLatin1Char(' '));
        }
        if (!sameLine)
            joined.append(text.mid(i, end - i));
        i = end - 1;
    }
    return joined;
}

} // namespace

QString joinLineEndHyphens(const QString& text)
{
    static const QChar Mark(0xFFFE);
    if (!text.contains(Mark))
        return text;
    QString joined;
    joined.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != Mark) {
            joined.append(text[i]);
            continue;
        }
        // The line break after the mark goes with it.
        while (i + 1 < text.size() && isBreak(text[i + 1]))
            ++i;
    }
    return joined;
}

PdfText extractPdfText(const QString& fileName, int pageBound, qint64 characterBound)
{
    PdfText result;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        result.problem = QStringLiteral("the file does not exist");
        return result;
    }
    result.status = PdfText::Status::Unreadable;
    // A FIFO would block the reader; a directory is no document.
    if (!info.isFile()) {
        result.problem = QStringLiteral("not a regular file");
        return result;
    }
    QPdfDocument document;
    const QPdfDocument::Error error = document.load(fileName);
    if (error != QPdfDocument::Error::None) {
        switch (error) {
        case QPdfDocument::Error::IncorrectPassword: result.problem = QStringLiteral("encrypted (locked with a password)"); break;
        case QPdfDocument::Error::UnsupportedSecurityScheme: result.problem = QStringLiteral("encrypted with a security scheme that is not supported"); break;
        case QPdfDocument::Error::FileNotFound:
        case QPdfDocument::Error::DataNotYetAvailable: result.problem = QStringLiteral("the file cannot be read"); break;
        default: result.problem = QStringLiteral("the file is not a readable PDF"); break;
        }
        return result;
    }
    if (document.pageCount() > pageBound) {
        result.problem = QStringLiteral("over the page bound (%1 pages, at most %2)").arg(document.pageCount()).arg(pageBound);
        return result;
    }
    qint64 characters = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        QString text = document.getAllText(page).text();
        if (looksBrokenIntoGlyphs(text))
            text = rejoinGlyphLines(document, page, text);
        characters += text.size();
        if (characters > characterBound) {
            result.pages.clear();
            result.problem = QStringLiteral("over the text bound (more than %1 characters by page %2)").arg(characterBound).arg(page + 1);
            return result;
        }
        result.pages.append(searchableText(joinLineEndHyphens(text)));
    }
    result.status = PdfText::Status::Read;
    return result;
}

} // namespace vantry
