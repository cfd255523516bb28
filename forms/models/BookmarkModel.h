#pragma once

#include "TableDocument.h"

#include <QAbstractTableModel>

// The document's bookmark list, as two columns: address and content. It
// writes through the document and follows the document's changes to it,
// whoever makes them.
class BookmarkModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BookmarkModel(TableDocument &document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    const table::BookmarkRows &list() const { return m_document->bookmarks(); }
    void replace(const table::BookmarkRows &rows);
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
    // The document's bookmarks changed: by this model (which told its views
    // already) or by another hand.
    void bookmarksChanged();

    TableDocument &m_document;
    // The rows the views know of; the document's list may have more or
    // fewer until its notice comes.
    int m_rows = 0;
    bool m_writing = false;
    table::Encoding m_encoding = table::Encoding::Windows1250;
};
