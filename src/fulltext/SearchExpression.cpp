#include "fulltext/SearchExpression.h"

#include <QStringList>

namespace vantry {
namespace {

bool hasWordCharacter(const QString& text)
{
    for (QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

} // namespace

QString ftsString(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList searchTerms(const QString& userText)
{
    // A NUL would end the expression inside the engine; other controls are blanks to the tokenizer anyway.
    QString text = userText;
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c.isSpace())
            c = QLatin1Char(' ');

    QStringList terms;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        QString term;
        if (text[i] == QLatin1Char('"')) {
            // A phrase runs to the next quote, or to the end when the reader has not closed it yet.
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            term = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('"'))
                ++i;
            term = text.mid(start, i - start);
        }
        bool prefix = false;
        if (i < n && text[i] == QLatin1Char('*')) { // "a phrase"*
            prefix = true;
            ++i;
        }
        while (term.endsWith(QLatin1Char('*'))) {
            term.chop(1);
            prefix = true;
        }
        if (!hasWordCharacter(term))
            continue;
        terms.append(ftsString(term.simplified()) + (prefix ? QStringLiteral("*") : QString()));
    }
    return terms;
}

QString searchExpression(const QString& userText) { return searchTerms(userText).join(QLatin1Char(' ')); }

} // namespace vantry
