/*
 * Writes a collection whose articles come with PDF documents containing real, extractable text,
 * plus settings that point at them. Each article becomes a table row, and its pages go into a PDF
 * named by documentName(), so the program can find the file from the row's type, issue and page.
 */
#include "TextCollection.h"
#include "TestFiles.h"
#include "core/DocumentName.h"
#include "collection/CollectionWriter.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

namespace vantry::testing {

void writeTextPdf(const QString& fileName, const QStringList& pages)
{
    QPdfWriter pdf(fileName);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one drawing unit is one point, so the text box below measures 495 by 742
    // points.
    pdf.setResolution(72);
    QPainter painter;
    QVERIFY2(painter.begin(&pdf), qPrintable(fileName));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    for (int i = 0; i < pages.size(); ++i) {
        // Beginning to paint already opens the first page, so three texts need only two new pages.
        if (i > 0)
            pdf.newPage();
        painter.drawText(QRectF(50, 50, 495, 742), Qt::TextWordWrap, pages[i]);
    }
    painter.end();
}

void writeTextCollection(const QString& dir, const QList<TextArticle>& articles, int lastIssue)
{
    CollectionData data;
    data.authors = {{1, QStringLiteral("Ann Archer"), QStringLiteral("Ann writes.")}};
    QDir().mkpath(dir + QStringLiteral("/PDF"));
    QStringList written;
    for (const TextArticle& a : articles) {
        ArticleRow row;
        row.id = a.id;
        row.type = a.type;
        row.title = a.title;
        row.issue = a.issue;
        // The id doubles as the page number, and the same value goes into the document name below.
        row.page = a.id;
        row.author1 = 1;
        row.summary = QStringLiteral("A summary.");
        data.articles.append(row);
        const QString name = documentName(a.type, a.issue, a.id);
        // Articles can share a document name; the first one with pages supplies the PDF. An
        // article without pages keeps its row but gets no file, and leaves the name free for a
        // later one.
        if (a.pages.isEmpty() || written.contains(name))
            continue;
        written.append(name);
        writeTextPdf(dir + QStringLiteral("/PDF/") + name + QStringLiteral(".PDF"), a.pages);
    }
    writeCollection(dir, data);
    write(dir + QStringLiteral("/vantrycd.ini"), QStringLiteral("[Vantry]\nAcrobat=/bin/true\nPdfFiles=%1/PDF/\n"
                                                                "SourceFiles=%1/DISKS/\nLastIssue=%2\n")
                                                     .arg(dir)
                                                     .arg(lastIssue)
                                                     .toUtf8());
}

} // namespace vantry::testing
