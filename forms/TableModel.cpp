#include "TableModel.h"

#include "Cp1250.h"
#include "DesktopColour.h"

#include <QBrush>

TableModel::TableModel(table::Grid &grid, QObject *parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
    // The grid sends one notice per command (see Grid::Batch), which
    // becomes one dataChanged over the cells it wrote.
    m_grid.setOnCellsChanged([this](int firstCol, int firstRow, int lastCol, int lastRow) {
        emit dataChanged(index(firstRow, firstCol), index(lastRow, lastCol),
                         {Qt::DisplayRole, Qt::EditRole});
    });
}

TableModel::~TableModel()
{
    m_grid.setOnCellsChanged({});
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : table::Grid::Size;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : table::Grid::Size;
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int col = index.column();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Cp1250::toDisplay(m_grid.Cells(col, row));
    case Qt::BackgroundRole:
        if (!table::Grid::isDataCell(col, row))
            return QBrush(DesktopColour);
        return {};
    default:
        return {};
    }
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || !table::Grid::isDataCell(index.column(), index.row()))
        return false;
    auto bytes = Cp1250::toBytes(value.toString());
    if (!bytes)
        return false;
    if (*bytes != m_grid.Cells(index.column(), index.row()))
        m_grid.setCell(index.column(), index.row(), *bytes);
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!table::Grid::isDataCell(index.column(), index.row()))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}
