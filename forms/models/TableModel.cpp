/*
 * Connects a view to the cells of a table document: data() answers from the grid and from two
 * cached count arrays, and setData() turns typed text into bytes and hands them to the document.
 * Repainting takes the way back: the document's signals, connected in the constructor, become
 * dataChanged, so setData() emits nothing itself. Cells outside the data area can be read but not
 * selected or edited. Some state outlives a single edit: the last labelled marker typed over,
 * which can be brought back.
 */
#include "models/TableModel.h"

#include "models/CellRoles.h"
#include "widgets/DesktopColour.h"
#include "text/ShownText.h"
#include "model/TableLines.h"
#include "text/TextCodec.h"

#include <QBrush>

namespace {

// A hint names this many of a cell's bytes at the most.
constexpr std::size_t HintBytes = 64;

bool isMarker(const std::string &text)
{
    // The whole cell must equal the marker; the same characters within a longer text are ordinary
    // text.
    return text == "{/}" || text == "{*}";
}

// A marker's label from the line it was read from; empty for none.
std::string_view markerLabel(const table::Grid &grid, int byte)
{
    // The label is a view, not a copy, so it has to be used before the grid changes.
    return table::MarkerLabel(grid.markerLine(byte)).value_or(std::string_view());
}

// What a marker is, and the line it was read from; the cell's bytes in
// hexadecimal; and the multi-byte entries its byte begins.
QString cellHint(const std::string &bytes, const std::string &markerLine, std::size_t multiByteEntries,
                 std::size_t controlCodes, table::Encoding encoding)
{
    QStringList lines;
    if (isMarker(bytes)) {
        lines << (bytes == "{/}" ? QStringLiteral("Znacznik końca napisu") : QStringLiteral("Znacznik końca wiersza"));
        if (!markerLine.empty())
            lines << QStringLiteral("Wiersz w pliku: ")
                         + TextCodec::toDisplay(ShownText::start(markerLine), encoding);
    }
    if (!bytes.empty()) {
        // Cut before the conversion, so a very long cell costs no more than 64 bytes of it. A cell
        // of 70 bytes shows the first 64 and then the ellipsis.
        QString hex = TextCodec::hexBytes(std::string_view(bytes).substr(0, HintBytes));
        if (bytes.size() > HintBytes)
            hex += QStringLiteral(" …");
        lines << QStringLiteral("Bajty: ") + hex;
    }
    if (multiByteEntries > 0)
        lines << QStringLiteral("Wpisy wielobajtowe: %1").arg(multiByteEntries);
    if (controlCodes > 0)
        lines << QStringLiteral("Kody sterujące: %1").arg(controlCodes);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The document and its grid are held by reference and must outlive the model. The counts are
// copied, to be compared with later ones.
TableModel::TableModel(TableDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document), m_grid(document->grid()),
      m_multiByteCounts(document->multiByteCounts()), m_controlCodeCounts(document->controlCodeCounts())
{
    // One notice per command, over the cells it wrote.
    connect(&m_document, &TableDocument::cellsChanged, this, [this](const QRect &cells) {
        // In the rectangle x is the column and y the row, while index() takes the row first.
        emit dataChanged(index(cells.top(), cells.left()), index(cells.bottom(), cells.right()),
                         {Qt::DisplayRole, Qt::EditRole});
    });
    // The marks of the bytes that begin multi-byte entries.
    connect(&m_document, &TableDocument::otherLinesChanged, this, [this] {
        if (m_document->multiByteCounts() == m_multiByteCounts && m_document->controlCodeCounts() == m_controlCodeCounts)
            return;
        // Renewed before the notice, because views answer it by calling data(), which reads these
        // copies.
        m_multiByteCounts = m_document->multiByteCounts();
        m_controlCodeCounts = m_document->controlCodeCounts();
        allDataChanged({Qt::ToolTipRole, CellRole::MultiByteEntries, CellRole::ControlCodes});
    });
    connect(&m_document, &TableDocument::encodingChanged, this, [this] {
        // ReadOnly is included because whether a cell's bytes can be edited as text depends on the
        // encoding.
        allDataChanged({Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, CellRole::Encoding, CellRole::ReadOnly});
    });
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
    // The grid takes the column first, a model index the row. Byte 0x41 is in column 2, row 5:
    // Cells(2, 5), but index(5, 2).
    const int col = index.column();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A marker read with a label shows the label, also to its editor.
        if (table::Grid::isDataCell(col, row) && isMarker(m_grid.Cells(col, row))) {
            const std::string_view label = markerLabel(m_grid, table::Grid::byteOf(col, row));
            if (!label.empty())
                return TextCodec::toDisplay(ShownText::start(label), encoding());
        }
        // An editor needs the whole text, since what it returns replaces the cell; painting needs
        // only the start.
        if (role == Qt::EditRole)
            return TextCodec::toDisplay(m_grid.Cells(col, row), encoding());
        return TextCodec::toDisplay(ShownText::start(m_grid.Cells(col, row)), encoding());
    case CellRole::Encoding:
        return int(encoding());
    // flags() does not reflect this: it reports every data cell as editable, so a view that treats
    // such cells differently has to ask for this role.
    case CellRole::ReadOnly: {
        const std::string &bytes = m_grid.Cells(col, row);
        return table::Grid::isDataCell(col, row)
               && (ShownText::tooLongToEdit(bytes) || !TextCodec::isEditable(bytes, encoding()));
    }
    case CellRole::MultiByteEntries:
        if (!table::Grid::isDataCell(col, row))
            return {};
        return qulonglong(m_multiByteCounts[std::size_t(table::Grid::byteOf(col, row))]);
    case CellRole::Marker:
        return table::Grid::isDataCell(col, row) && isMarker(m_grid.Cells(col, row));
    case CellRole::LabelledMarker:
        return table::Grid::isDataCell(col, row) && isMarker(m_grid.Cells(col, row))
               && !markerLabel(m_grid, table::Grid::byteOf(col, row)).empty();
    case CellRole::ControlCodes:
        if (!table::Grid::isDataCell(col, row))
            return {};
        return qulonglong(m_controlCodeCounts[std::size_t(table::Grid::byteOf(col, row))]);
    case Qt::ToolTipRole: {
        if (!table::Grid::isDataCell(col, row))
            return {};
        const int byte = table::Grid::byteOf(col, row);
        return cellHint(m_grid.Cells(col, row), m_grid.markerLine(byte), m_multiByteCounts[std::size_t(byte)],
                        m_controlCodeCounts[std::size_t(byte)], encoding());
    }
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
    // A reference into the grid, not a copy. What is needed of the old bytes must be taken before
    // setCell() writes the cell.
    const std::string &old = m_grid.Cells(index.column(), index.row());
    // A cell whose text does not tell its bytes keeps them.
    if (!TextCodec::isEditable(old, encoding()))
        return false;
    auto bytes = TextCodec::toBytes(value.toString(), encoding());
    if (!bytes)
        return false;
    const int col = index.column(), row = index.row(), byte = table::Grid::byteOf(col, row);
    // A labelled marker's editor holds the label, not the marker's bytes. Confirming it unchanged
    // must therefore write nothing, or the label would replace the marker as plain text.
    if (data(index, CellRole::LabelledMarker).toBool()) {
        // The label typed as it stands is the marker itself.
        if (value.toString() == data(index, Qt::EditRole).toString())
            return true;
        // Copies the marker and its line while the grid still has them; what was typed is filled
        // in after the write.
        m_typedOver = {byte, old, m_grid.markerLine(byte), {}};
    } else if (m_typedOver.byte == byte && m_typedOver.typed == old
               && value.toString() == TextCodec::toDisplay(*table::MarkerLabel(m_typedOver.line), encoding())) {
        // Say a marker labelled "end" is typed over with "x". Typing "end" next, while the cell
        // still holds "x", restores the marker and its line. Had the cell been changed by other
        // means in between, "end" would be stored as text. The label can be dereferenced because
        // only labelled markers are remembered, and the initial byte of -1 matches no cell.
        m_document->setMarker(col, row, m_typedOver.marker, m_typedOver.line);
        m_typedOver = {};
        return true;
    }
    // Unchanged bytes are not written, so the document gets no command for them.
    if (*bytes != old)
        m_document->setCell(col, row, *bytes);
    // Follows further typing in the same cell, so the marker can still be restored after several
    // edits. A write to another cell forgets it.
    if (m_typedOver.byte == byte)
        m_typedOver.typed = *bytes;
    else
        m_typedOver = {};
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Neither enabled nor selectable, so the current cell cannot be moved here.
    if (!table::Grid::isDataCell(index.column(), index.row()))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

void TableModel::allDataChanged(const QList<int> &roles)
{
    // One notice spans the square of data cells; cells outside it are not announced.
    emit dataChanged(index(table::Grid::FirstData, table::Grid::FirstData),
                     index(table::Grid::LastData, table::Grid::LastData), roles);
}
