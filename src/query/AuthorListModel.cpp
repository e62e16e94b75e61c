#include "query/AuthorListModel.h"

#include <algorithm>

namespace vantry {

std::vector<int> authorListOrder(const AuthorList& authors)
{
    // Each text is folded once: folding inside the comparison would fold two
    // texts per comparison, seconds for a directory of 20,000 authors.
    std::vector<QString> keys;
    keys.reserve(size_t(authors.size()));
    for (const AuthorEntry& entry : authors)
        keys.push_back(entry.text.toCaseFolded());
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

AuthorListModel::AuthorListModel(AuthorList authors, QObject* parent)
    : QAbstractListModel(parent), authors_(std::move(authors))
{
}

// A sort still running on its thread is waited for.
AuthorListModel::~AuthorListModel() = default;

void AuthorListModel::prepareInBackground()
{
    if (order_.valid())
        return;
    // Its own copy of the list: the texts are shared, never changed, between the threads.
    order_ = std::async(std::launch::async, [authors = authors_] { return authorListOrder(authors); }).share();
}

const std::vector<int>& AuthorListModel::order() const
{
    if (!order_.valid())
        order_ = std::async(std::launch::deferred, [this] { return authorListOrder(authors_); }).share();
    return order_.get();
}

int AuthorListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(authors_.size()); }

QVariant AuthorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= authors_.size())
        return {};
    const AuthorEntry& entry = authors_[order()[size_t(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return entry.name;
    case Qt::UserRole: return entry.id;
    default: return {};
    }
}

Qt::ItemFlags AuthorListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace vantry
