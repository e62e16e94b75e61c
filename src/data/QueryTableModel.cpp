/*
 * Presents a query's result as a read-only Qt table: the query gives the row count, the field list
 * the columns, and cells are read as views ask.
 */
#include "data/QueryTableModel.h"
#include "data/Query.h"

namespace vantry {

QueryTableModel::QueryTableModel(Query* query, QStringList fields, QObject* parent)
    : QAbstractTableModel(parent), query_(query), fields_(std::move(fields))
{
    // Opening or closing replaces every row, so views start over; moves emit only
    // currentRowChanged and cause no reset.
    connect(query_, &Query::resultChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_->isOpen() ? 0 : query_->rowCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    try {
        // A field name the result lacks throws here too, so its column shows empty.
        return query_->valueAt(index.row(), fields_.value(index.column()));
    } catch (...) {
        return {}; // a row that cannot be read shows empty; the move that reads it reports the failure
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return fields_.value(section);
    // Qt's default numbers the rows from 1: section 0 shows 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vantry
