#pragma once

#include "TableDocument.h"

#include <QAbstractTableModel>

#include <array>
#include <cstddef>
#include <string>


// Shows the document's cells to a view. The document stays the one store of
// the table: this model copies nothing, writes through the document, and
// follows every change to the cells, the entries' marks and the encoding,
// whoever makes it, through its notice.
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

private:
    void allDataChanged(const QList<int> &roles);
    // How the cells' bytes are shown and typed; no byte changes with it.
    table::Encoding encoding() const { return m_document->encoding(); }

    TableDocument &m_document;
    const table::Grid &m_grid;
    // The entry counts the cells' marks show: a change of the other lines
    // that leaves them as they were repaints nothing.
    std::array<std::size_t, 256> m_multiByteCounts{};
    std::array<std::size_t, 256> m_controlCodeCounts{};
    // A labelled marker typed over, so that typing its label back gives the
    // marker back with its line: while the cell holds what was last typed.
    struct TypedOverMarker
    {
        int byte = -1;
        std::string marker, line, typed;
    };
    TypedOverMarker m_typedOver;
};
