#pragma once

#include "Grid.h"

#include <QAbstractTableModel>

// Shows the core's grid to a view. The grid stays the one store of the table:
// this model copies nothing, and follows every write to the grid, whoever
// makes it, through the grid's change notice.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableModel(table::Grid &grid, QObject *parent = nullptr);
    ~TableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    table::Grid &m_grid;
};
