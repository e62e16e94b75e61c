#pragma once
#include "data/AuthorDirectory.h"

#include <QAbstractListModel>

class QComboBox;

#include <future>
#include <vector>

namespace vantry {

// The places in `authors` in the order of their padded entry texts, without regard to case.
std::vector<int> authorListOrder(const AuthorList& authors);

// The author list of the query dialog: each row shows the whole name (also as its
// tip, for a name wider than the list) and holds the id as Qt::UserRole. The order
// costs a sort of the whole directory: it is made when a row is first asked for,
// or beforehand on a worker thread (prepareInBackground).
class AuthorListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    AuthorListModel(AuthorList authors, QObject* parent = nullptr);
    ~AuthorListModel() override;

    void prepareInBackground();
    // Whether the order has been asked for (made, being made, or to be made at the next read).
    bool orderAsked() const { return order_.valid(); }
    // Makes this the model of `box`, with no row current, without ordering the list.
    void setUpBox(QComboBox* box);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const std::vector<int>& order() const;

    AuthorList authors_;
    mutable std::shared_future<std::vector<int>> order_;
    bool offersRows_ = true;
};

} // namespace vantry
