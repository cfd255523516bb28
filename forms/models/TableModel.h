#pragma once

#include "TableDocument.h"

#include <QAbstractTableModel>

#include <array>
#include <cstddef>

// Shows the document's cells to a view. The document stays the one store of
// the table: this model copies nothing, writes through the document, and
// follows every change to the cells, whoever makes it, through its notice.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableModel(TableDocument &document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // How the cells' bytes are shown and typed; no byte changes with it.
    table::Encoding encoding() const { return m_encoding; }
    void setEncoding(table::Encoding encoding);

    // How many multi-byte entries begin with each byte, for the cells' marks.
    void setMultiByteCounts(const std::array<std::size_t, 256> &counts);

private:
    void allDataChanged(const QList<int> &roles);

    TableDocument &m_document;
    const table::Grid &m_grid;
    table::Encoding m_encoding = table::Encoding::Windows1250;
    std::array<std::size_t, 256> m_multiByteCounts{};
};
