/*
 * Collects texts that differ by more than case, keeping the first spelling met, and returns them
 * in the order of their folded keys.
 */
#include "query/DistinctTexts.h"

#include <algorithm>

namespace vantry {

void DistinctTexts::add(const QString& text)
{
    QString key = text.toCaseFolded();
    if (seen_.contains(key))
        return;
    seen_.insert(key);
    entries_.append({std::move(key), text});
}

QStringList DistinctTexts::sorted() const
{
    // Pointers are sorted, so entries_ keeps its order; no two keys are equal, so std::sort needs
    // no stability.
    QList<const Entry*> order;
    order.reserve(entries_.size());
    for (const Entry& e : entries_)
        order.append(&e);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
    QStringList texts;
    texts.reserve(order.size());
    for (const Entry* e : order)
        texts.append(e->text);
    return texts;
}

bool lessWithoutCase(const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); }

} // namespace vantry
