#include "collection/PdfText.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>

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

PdfText extractPdfText(const QString& fileName)
{
    PdfText result;
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        result.problem = QStringLiteral("the file does not exist");
        return result;
    }
    QPdfDocument document;
    const QPdfDocument::Error error = document.load(fileName);
    if (error != QPdfDocument::Error::None) {
        result.status = PdfText::Status::Unreadable;
        switch (error) {
        case QPdfDocument::Error::IncorrectPassword: result.problem = QStringLiteral("the document is locked with a password"); break;
        case QPdfDocument::Error::UnsupportedSecurityScheme: result.problem = QStringLiteral("the document's security scheme is not supported"); break;
        case QPdfDocument::Error::FileNotFound:
        case QPdfDocument::Error::DataNotYetAvailable: result.problem = QStringLiteral("the file cannot be read"); break;
        default: result.problem = QStringLiteral("the file is not a readable PDF"); break;
        }
        return result;
    }
    result.status = PdfText::Status::Read;
    for (int page = 0; page < document.pageCount(); ++page)
        result.pages.append(searchableText(document.getAllText(page).text()));
    return result;
}

} // namespace vantry
