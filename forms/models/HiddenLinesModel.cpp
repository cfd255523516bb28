#include "models/HiddenLinesModel.h"

#include "text/ShownText.h"
#include "text/TextCodec.h"

void HiddenLinesModel::reset(const std::string *otherLines, std::vector<table::LinePlace> places,
                             const std::vector<std::size_t> *lineNumbers, table::Encoding encoding)
{
    beginResetModel();
    m_otherLines = otherLines;
    m_places = std::move(places);
    m_lineNumbers = lineNumbers;
    m_encoding = encoding;
    endResetModel();
}

int HiddenLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_places.size());
}

int HiddenLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant HiddenLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const auto row = std::size_t(index.row());
    if (index.column() == 0)
        return row < m_lineNumbers->size() ? QVariant(qulonglong((*m_lineNumbers)[row])) : QVariant();
    // A view shows a few dozen characters of a line; one line may be
    // megabytes long. The bytes are cut where no character of the first
    // shown can be, in any encoding.
    const table::LinePlace &place = m_places[row];
    const std::string_view line = std::string_view(*m_otherLines).substr(place.offset, place.length);
    return TextCodec::toDisplay(ShownText::start(line), m_encoding).left(ShownText::MaxCharacters);
}

QVariant HiddenLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("Wiersz:") : QStringLiteral("Tekst:");
}
