#include "models/BookmarkModel.h"

#include "models/CellRoles.h"
#include "text/ShownText.h"
#include "text/TextCodec.h"


BookmarkModel::BookmarkModel(TableDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
    connect(&m_document, &TableDocument::bookmarksChanged, this, &BookmarkModel::bookmarksChanged);
    connect(&m_document, &TableDocument::encodingChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                             {Qt::DisplayRole, Qt::EditRole, CellRole::Encoding, CellRole::ReadOnly});
        emit encodingChanged();
    });
}

void BookmarkModel::bookmarksChanged(const Edit &edit)
{
    const int first = int(edit.row), last = int(edit.row + edit.count) - 1;
    switch (edit.kind) {
    case Edit::Inserted:
    case Edit::Removed:
        // The views are told while they still count the rows as they were.
        m_announcing = edit;
        if (edit.kind == Edit::Inserted)
            beginInsertRows({}, first, last);
        else
            beginRemoveRows({}, first, last);
        m_announcing.reset();
        edit.kind == Edit::Inserted ? endInsertRows() : endRemoveRows();
        break;
    case Edit::Changed:
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
        break;
    case Edit::Replaced:
        beginResetModel();
        endResetModel();
        break;
    }
}

std::optional<std::size_t> BookmarkModel::listRow(int row) const
{
    const auto r = std::size_t(row);
    if (!m_announcing || r < m_announcing->row)
        return r;
    if (m_announcing->kind == Edit::Inserted)
        return r + m_announcing->count;
    if (r < m_announcing->row + m_announcing->count)
        return std::nullopt;
    return r - m_announcing->count;
}

int BookmarkModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int rows = int(list().size());
    if (!m_announcing)
        return rows;
    return m_announcing->kind == Edit::Inserted ? rows - int(m_announcing->count) : rows + int(m_announcing->count);
}

int BookmarkModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BookmarkModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const std::optional<std::size_t> at = listRow(index.row());
    if (!at || *at >= list().size())
        return {};
    const table::BookmarkView row = list()[*at];
    const std::string_view field = index.column() == 0 ? row.address : row.content;
    switch (role) {
    case Qt::DisplayRole:
        return TextCodec::toDisplay(ShownText::start(field), encoding());
    case Qt::EditRole:
        return TextCodec::toDisplay(field, encoding());
    case CellRole::Encoding:
        return int(encoding());
    case CellRole::ReadOnly:
        return ShownText::tooLongToEdit(field) || !TextCodec::isEditable(field, encoding());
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
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // An editor that closes as its row is being removed writes nowhere.
    const std::optional<std::size_t> at = listRow(index.row());
    if (!at || *at >= list().size())
        return false;
    table::Bookmark row = list()[*at];
    std::string &field = index.column() == 0 ? row.address : row.content;
    if (!TextCodec::isEditable(field, encoding()))
        return false;
    const QString text = value.toString();
    for (const QChar refused : refusal(index.column(), CellRole::RefusedCharacters).toString())
        if (text.contains(refused))
            return false;
    auto bytes = TextCodec::toBytes(text, encoding());
    if (!bytes)
        return false;
    if (field != *bytes) {
        field = std::move(*bytes);
        m_document->setBookmark(*at, std::move(row));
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
    m_document->insertBookmarks(std::size_t(row), std::size_t(count));
    return true;
}

bool BookmarkModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    m_document->removeBookmarks(std::size_t(row), std::size_t(count));
    return true;
}

void BookmarkModel::replace(const table::BookmarkRows &rows)
{
    m_document->setBookmarks(rows);
}

void BookmarkModel::setRow(int row, const table::Bookmark &bookmark)
{
    if (row >= 0 && std::size_t(row) < list().size())
        m_document->setBookmark(std::size_t(row), bookmark);
}
