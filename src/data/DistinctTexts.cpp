/*
 * Folds each added text to a key once, keeps the text only if that key is new, and later sorts by
 * the stored keys without folding again.
 */
#include "data/DistinctTexts.h"

#include <algorithm>

namespace vantry {

void DistinctTexts::add(const QString& text)
{
    // Folded into a buffer kept between calls: most texts are repeats, and a
    // repeat costs no allocation.
    scratch_.resize(text.size());
    QChar* out = scratch_.data();
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i].isHighSurrogate() && i + 1 < n && in[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(in[i], in[i + 1]));
            if (QChar::requiresSurrogates(folded)) {
                out[i] = QChar(QChar::highSurrogate(folded));
                out[i + 1] = QChar(QChar::lowSurrogate(folded));
            } else {
                // The fold must fill the same two units, so a pair whose folded form needs only
                // one stays as it is.
                out[i] = in[i];
                out[i + 1] = in[i + 1];
            }
            ++i;
        } else {
            out[i] = in[i].toCaseFolded();
        }
    }
    if (seen_.contains(scratch_))
        return;
    // A deep copy: sharing the buffer with the set would make the next call's data() detach and
    // allocate.
    const QString key(scratch_.constData(), scratch_.size());
    seen_.insert(key);
    entries_.append({key, text});
}

QStringList DistinctTexts::sorted() const
{
    QList<const Entry*> order;
    order.reserve(entries_.size());
    for (const Entry& e : entries_)
        order.append(&e);
    // Keys are unique, so the unstable sort still gives one order, by UTF-16 code unit rather than
    // locale.
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
    QStringList texts;
    texts.reserve(order.size());
    for (const Entry* e : order)
        texts.append(e->text);
    return texts;
}

} // namespace vantry
