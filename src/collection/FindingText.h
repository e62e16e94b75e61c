#pragma once
#include "collection/CollectionCheck.h"

#include <QString>

// How the collection check names what it finds.
namespace vantry::findingtext {

inline QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

inline QString describe(const CheckedArticle& a)
{
    return QStringLiteral("article %1 %2, issue %3").arg(a.id).arg(quoted(a.title)).arg(a.issue);
}

// Tips and clinic answers of an issue share their document and their directory.
inline QString describeUser(const CheckedArticle& a)
{
    if (a.type == QLatin1String("Tip"))
        return QStringLiteral("the tips of issue %1").arg(a.issue);
    if (a.type == QLatin1String("Clinic"))
        return QStringLiteral("the clinic answers of issue %1").arg(a.issue);
    return describe(a);
}

} // namespace vantry::findingtext
