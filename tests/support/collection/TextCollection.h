#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry::testing {

// A PDF with one text a page, drawn as a reader would see it.
void writeTextPdf(const QString& fileName, const QStringList& pages);

struct TextArticle {
    int id = 0;
    QString type = QStringLiteral("Article");
    QString title;
    int issue = 1;
    QStringList pages; // the document's text; empty: no PDF at all
};

// A collection in `dir` with a settings file, the tables and one PDF per
// document (tips and clinic answers of an issue share the first one's pages).
void writeTextCollection(const QString& dir, const QList<TextArticle>& articles, int lastIssue = 99);

} // namespace vantry::testing
