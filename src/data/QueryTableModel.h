#pragma once
#include <QAbstractTableModel>
#include <QStringList>

namespace vantry {

class Query;

// Shows the named fields of a query's whole result, for a grid.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryTableModel(Query* query, QStringList fields, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Query* query_;
    QStringList fields_;
};

} // namespace vantry
