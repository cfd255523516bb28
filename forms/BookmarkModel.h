#pragma once

#include "Bookmarks.h"
#include "Utf8.h"

#include <QAbstractTableModel>

// The bookmark list, as two columns: address and content. It is the one
// store of the bookmarks; the file commands fill and read it directly.
class BookmarkModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    const table::BookmarkList &list() const { return m_list; }
    void append(table::BookmarkList &&rows);
    void clear();
    void replace(const table::BookmarkList &rows);
    void setRow(int row, const table::Bookmark &bookmark);

    // What an address cannot hold: in the file, the first ")" of a bookmark
    // line ends its address, so an address with one would not read back.
    // For the roles CellRole::RefusedCharacters and RefusalReason of
    // `column`; empty where the column holds any text.
    static QVariant refusal(int column, int role);

    // Bookmarks are shown and typed in the table's encoding.
    table::Encoding encoding() const { return m_encoding; }
    void setEncoding(table::Encoding encoding);

signals:
    void encodingChanged();

private:
    table::BookmarkList m_list;
    table::Encoding m_encoding = table::Encoding::Windows1250;
};
