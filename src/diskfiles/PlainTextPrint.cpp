/*
 * Turns a text into lines and paints them on the printer's pages. A caller passes the list from
 * printedLines, or one of its own, to printPlainLines, which lays out each line at the page's
 * width and draws the resulting parts downwards. The lambda place holds the position on the page
 * and starts a new page when a part does not fit.
 */
#include "diskfiles/PlainTextPrint.h"
#include "platform/Error.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

namespace vantry {

QStringList printedLines(const QString& text)
{
    QString plain = text;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList lines = plain.split(QLatin1Char('\n'));
    // "a\n" splits into "a" and an empty string and gives one line; an empty text keeps its single
    // empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void printPlainLines(const QStringList& lines, QPrinter& printer)
{
    printer.setDocName(QString());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(kind::General, QStringLiteral("Cannot start printing"));

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    painter.setFont(font);
    font = painter.font();
    // Measured for the printer, so heights are in the same units as the page's width and height.
    const QFontMetricsF metrics(font, &printer);
    const qreal pageWidth = printer.width();
    const qreal pageHeight = printer.height();

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTabStopDistance(metrics.horizontalAdvance(QLatin1Char(' ')) * 8);

    qreal y = 0;
    bool pageHasLines = false;
    auto place = [&](qreal height) {
        // Without pageHasLines, a first part taller than the page would leave a blank page before
        // it.
        if (pageHasLines && y + height > pageHeight) {
            printer.newPage();
            y = 0;
        }
        const qreal top = y;
        y += height;
        pageHasLines = true;
        return top;
    };

    for (const QString& line : lines) {
        QTextLayout layout(line.left(MaxPrintedLineLength), font, &printer);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
            part.setLineWidth(pageWidth);
            // Parts stay at the origin here; place supplies the height on the page when they are
            // drawn.
            part.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        if (layout.lineCount() == 0) {
            place(metrics.lineSpacing());
            continue;
        }
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine part = layout.lineAt(i);
            part.draw(&painter, QPointF(0, place(part.height())));
        }
    }
    painter.end();
}

} // namespace vantry
