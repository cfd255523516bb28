#pragma once

#include "TableDocument.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <optional>

// The document's bookmark list, as two columns: address and content. It
// writes through the document and copies nothing; its rows and their
// signals follow the document's notice alone, whoever made the change.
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
    table::Encoding encoding() const { return m_document->encoding(); }

signals:
    // After the rows show the table's new encoding.
    void encodingChanged();

private:
    using Edit = table::DocumentChange::BookmarkEdit;
    // The document's notice of what changed in its bookmarks.
    void bookmarksChanged(const Edit &edit);
    // The row of the document's list that a row the views know of is: while
    // an insertion or a removal is being announced, the views still count
    // the rows as they were. None for a row being removed.
    std::optional<std::size_t> listRow(int row) const;

    TableDocument &m_document;
    // The edit being announced, between a begin and an end of rows.
    std::optional<Edit> m_announcing;
};
