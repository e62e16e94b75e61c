#include "query/AuthorListModel.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

namespace vantry {

std::vector<int> authorListOrder(const AuthorList& authors)
{
    // Each text is folded once: folding inside the comparison would fold two
    // texts per comparison, seconds for a directory of 20,000 authors.
    std::vector<QString> keys;
    keys.reserve(size_t(authors.size()));
    for (qsizetype i = 0; i < authors.size(); ++i)
        keys.push_back(makeAuthorEntryText(authors.nameAt(i), authors.idAt(i)).toCaseFolded());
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
    const qsizetype place = order()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return authors_.nameAt(place);
    case Qt::UserRole: return authors_.idAt(place);
    default: return {};
    }
}

Qt::ItemFlags AuthorListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return (offersRows_ ? Qt::ItemIsEnabled : Qt::NoItemFlags) | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void AuthorListModel::setUpBox(QComboBox* box)
{
    // A box taking a model makes its first enabled row current, and reading a
    // row orders the whole directory: on this thread, before the window is drawn.
    offersRows_ = false;
    {
        const QSignalBlocker blocker(box);
        box->setModel(this);
        box->setCurrentIndex(-1);
    }
    offersRows_ = true;
}

} // namespace vantry
