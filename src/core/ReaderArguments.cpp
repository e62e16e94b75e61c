/*
 * Works out how to open a document at a page in a known reader, and which word of a search to look
 * for there. The program's file name selects the reader, and the reader decides the form and order
 * of the arguments. An unknown reader, or a place without a page, gets the document alone.
 */
#include "core/ReaderArguments.h"

#include <QFileInfo>

namespace vantry {

PagedReader pagedReader(const QString& program)
{
    // The directory and letter case don't count, but the rest must match: "/usr/bin/MuPDF-x11" is
    // MuPdf, while "mupdf.exe" is Unknown.
    const QString name = QFileInfo(program).fileName().toLower();
    if (name == QLatin1String("mupdf") || name.startsWith(QLatin1String("mupdf-")))
        return PagedReader::MuPdf;
    if (name == QLatin1String("evince"))
        return PagedReader::Evince;
    if (name == QLatin1String("okular"))
        return PagedReader::Okular;
    if (name == QLatin1String("zathura"))
        return PagedReader::Zathura;
    return PagedReader::Unknown;
}

QStringList readerArguments(const QString& program, const QString& document, const ReaderPlace& place)
{
    // Without a page the word is dropped too, even for a reader that could search for it.
    if (place.page < 1)
        return {document};
    const QString page = QString::number(place.page);
    switch (pagedReader(program)) {
    case PagedReader::MuPdf: return {document, page};
    case PagedReader::Evince: {
        QStringList arguments{QStringLiteral("--page-index=") + page};
        if (!place.word.isEmpty())
            arguments.append(QStringLiteral("--find=") + place.word);
        arguments.append(document);
        return arguments;
    }
    case PagedReader::Okular: {
        QStringList arguments{QStringLiteral("-p"), page};
        // Joined by "=" so that option and word stay one argument; an empty word adds no option.
        if (!place.word.isEmpty())
            arguments.append(QStringLiteral("--find=") + place.word);
        arguments.append(document);
        return arguments;
    }
    case PagedReader::Zathura: return {QStringLiteral("-P"), page, document};
    case PagedReader::Unknown: break;
    }
    return {document};
}

QString firstSearchWord(const QString& searchText)
{
    // Compared with case, so "and" in small letters is an ordinary word.
    static const QStringList operators{QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                       QStringLiteral("XOR"), QStringLiteral("NEAR"), QStringLiteral("ADJ")};
    // Set by NOT or by a minus at the start or after a blank, and used up by the next ordinary
    // word. Blanks, quotes and an opening bracket leave it set: in "NOT (old) grid" the word old
    // is passed over and grid is returned.
    bool excluded = false;
    for (qsizetype i = 0; i < searchText.size();) {
        const QChar c = searchText[i];
        if (!c.isLetterOrNumber()) {
            if (c == QLatin1Char('-') && (i == 0 || searchText[i - 1].isSpace()))
                excluded = true;
            else if (!c.isSpace() && c != QLatin1Char('"') && c != QLatin1Char('('))
                excluded = false;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < searchText.size() && searchText[end].isLetterOrNumber())
            ++end;
        const QString word = searchText.mid(i, end - i);
        // At the end of the text this is a null character, so the last word is never taken for a
        // field name.
        const QChar next = end < searchText.size() ? searchText[end] : QChar();
        if (word == QLatin1String("NOT")) {
            excluded = true;
        } else if (next == QLatin1Char(':') || operators.contains(word)) {
            // a field's name, or AND and OR
        } else if (!excluded) {
            return word;
        } else {
            excluded = false;
        }
        i = end;
    }
    return {};
}

} // namespace vantry
