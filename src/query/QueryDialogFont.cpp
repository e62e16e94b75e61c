#include "query/QueryDialogFont.h"

#include <QFontDatabase>

namespace vantry {

QStringList firstInstalledFamily(const QStringList& wanted, const QStringList& installed)
{
    for (const QString& family : wanted) {
        for (const QString& name : installed) {
            if (name.section(QStringLiteral(" ["), 0, 0).compare(family, Qt::CaseInsensitive) == 0)
                return {family};
        }
    }
    return wanted;
}

QFont queryDialogFont()
{
    // Where the named font is missing, one of its metric look-alikes keeps the
    // captions inside their fixed boxes; a wider stand-in would cut them.
    const QStringList wanted{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                             QStringLiteral("Arial"),         QStringLiteral("Liberation Sans"),
                             QStringLiteral("Arimo"),         QStringLiteral("Nimbus Sans"),
                             QStringLiteral("Helvetica")};
    QFont font(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
    // Asking for the installed look-alike alone gives the same face, without the
    // font search Qt makes at once for every family of a longer list.
    font.setFamilies(firstInstalledFamily(wanted, QFontDatabase::families()));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace vantry
