#pragma once
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantry {

// Collects texts once each without regard to case (the first form met stays)
// and gives them sorted without regard to case.
class DistinctTexts {
public:
    void add(const QString& text);
    int size() const { return int(entries_.size()); }
    QStringList sorted() const;

private:
    struct Entry {
        QString key; // case-folded
        QString text;
    };
    QSet<QString> seen_;
    QString scratch_;
    QList<Entry> entries_;
};

} // namespace vantry
