#include "models/BookmarkModel.h"

#include "models/CellRoles.h"
#include "text/ShownText.h"
#include "text/TextCodec.h"

#include <QScopedValueRollback>

BookmarkModel::BookmarkModel(TableDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document), m_rows(int(document->bookmarks().size()))
{
    connect(&m_document, &TableDocument::bookmarksChanged, this, &BookmarkModel::bookmarksChanged);
}

void BookmarkModel::bookmarksChanged()
{
    if (m_writing)
        return;
    const int rows = int(list().size());
    if (rows == m_rows) {
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    // Another list (an open, a new table): the old rows go, then the new
    // ones come, as the views would see the list emptied and filled.
    if (m_rows > 0) {
        beginResetModel();
        m_rows = 0;
        endResetModel();
    }
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

int BookmarkModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int BookmarkModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BookmarkModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || std::size_t(index.row()) >= list().size())
        return {};
    const table::BookmarkView row = list()[std::size_t(index.row())];
    const std::string_view field = index.column() == 0 ? row.address : row.content;
    switch (role) {
    case Qt::DisplayRole:
        return TextCodec::toDisplay(ShownText::start(field), m_encoding);
    case Qt::EditRole:
        return TextCodec::toDisplay(field, m_encoding);
    case CellRole::Encoding:
        return int(m_encoding);
    case CellRole::ReadOnly:
        return ShownText::tooLongToEdit(field) || !TextCodec::isEditable(field, m_encoding);
    case CellRole::RefusedCharacters:
    case CellRole::RefusalReason:
        return refusal(index.column(), role);
    default:
        return {};
    }
}

QVariant BookmarkModel::refusal(int column, int role)
{
    if (column != 0)
        return QString();
    return role == CellRole::RefusedCharacters
               ? QStringLiteral(")")
               : QStringLiteral("Adres nie może zawierać „)”: w pliku ten nawias kończy adres zakładki.");
}

QVariant BookmarkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("Adres:") : QStringLiteral("Zawartość zakładki:");
}

bool BookmarkModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || std::size_t(index.row()) >= list().size())
        return false;
    table::Bookmark row = list()[std::size_t(index.row())];
    std::string &field = index.column() == 0 ? row.address : row.content;
    if (!TextCodec::isEditable(field, m_encoding))
        return false;
    const QString text = value.toString();
    for (const QChar refused : refusal(index.column(), CellRole::RefusedCharacters).toString())
        if (text.contains(refused))
            return false;
    auto bytes = TextCodec::toBytes(text, m_encoding);
    if (!bytes)
        return false;
    if (field != *bytes) {
        field = std::move(*bytes);
        {
            const QScopedValueRollback writing(m_writing, true);
            m_document->setBookmark(std::size_t(index.row()), std::move(row));
        }
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
    return true;
}

Qt::ItemFlags BookmarkModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool BookmarkModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > rowCount() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    {
        const QScopedValueRollback writing(m_writing, true);
        m_document->insertBookmarks(std::size_t(row), std::size_t(count));
    }
    m_rows += count;
    endInsertRows();
    return true;
}

bool BookmarkModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    {
        const QScopedValueRollback writing(m_writing, true);
        m_document->removeBookmarks(std::size_t(row), std::size_t(count));
    }
    m_rows -= count;
    endRemoveRows();
    return true;
}

void BookmarkModel::replace(const table::BookmarkRows &rows)
{
    beginResetModel();
    {
        const QScopedValueRollback writing(m_writing, true);
        m_document->setBookmarks(rows);
    }
    m_rows = int(rows.size());
    endResetModel();
}

void BookmarkModel::setRow(int row, const table::Bookmark &bookmark)
{
    if (row < 0 || row >= rowCount() || std::size_t(row) >= list().size() || list()[std::size_t(row)] == bookmark)
        return;
    {
        const QScopedValueRollback writing(m_writing, true);
        m_document->setBookmark(std::size_t(row), bookmark);
    }
    emit dataChanged(index(row, 0), index(row, 1), {Qt::DisplayRole, Qt::EditRole});
}

void BookmarkModel::setEncoding(table::Encoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::EditRole, CellRole::Encoding, CellRole::ReadOnly});
    emit encodingChanged();
}
