/*
 * Stores the table's texts and tells a view which rectangle of cells was written. setCell and
 * assignment end in changed(), which sends the notice at once or, while a Batch lives, widens one
 * rectangle that the outermost batch sends as it ends. The functions after the class go over the
 * data cells by byte number to take, restore or clear a table, each write passing through setCell.
 */
#include "model/Grid.h"

#include "text/HexDigits.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace table {

std::size_t Grid::indexOf(int col, int row)
{
    // Both numbers are checked apart: column 17 of row 0 would otherwise land on index 17, which
    // is column 0 of row 1.
    if (col < 0 || col >= Size || row < 0 || row >= Size)
        throw std::out_of_range("Grid cell (" + std::to_string(col) + ", "
                                + std::to_string(row) + ") out of range");
    return static_cast<std::size_t>(row) * Size + static_cast<std::size_t>(col);
}

const std::string &Grid::Cells(int col, int row) const
{
    return m_cells[indexOf(col, row)];
}

void Grid::setCell(int col, int row, std::string_view text)
{
    std::string &cell = m_cells[indexOf(col, row)];
    if (isDataCell(col, row)) {
        std::string &line = m_markerLines[std::size_t(byteOf(col, row))];
        // Compared before the cell is overwritten, so writing the same text again keeps the marker
        // line.
        if (!line.empty() && cell != text)
            line.clear();
    }
    cell.assign(text);
    changed(col, row, col, row);
}

Grid &Grid::operator=(const Grid &other)
{
    if (this != &other) {
        m_cells = other.m_cells;
        m_markerLines = other.m_markerLines;
        // The batch depth is not copied, so an assignment inside a batch joins that batch's
        // notice.
        changed(0, 0, Size - 1, Size - 1);
    }
    return *this;
}

void Grid::setOnCellsChanged(CellsChanged callback)
{
    m_onCellsChanged = std::move(callback);
}

void Grid::changed(int firstCol, int firstRow, int lastCol, int lastRow)
{
    if (m_batchDepth == 0) {
        if (m_onCellsChanged)
            m_onCellsChanged(firstCol, firstRow, lastCol, lastRow);
        return;
    }
    // The empty rectangle runs from 17 to -1, so the first write sets all four edges. Writes at
    // (3, 2) and (5, 1) give (3, 1) to (5, 2), which also covers cells that were not written.
    m_firstCol = std::min(m_firstCol, firstCol);
    m_firstRow = std::min(m_firstRow, firstRow);
    m_lastCol = std::max(m_lastCol, lastCol);
    m_lastRow = std::max(m_lastRow, lastRow);
}

// The number of exceptions in flight is kept, since a batch may begin and end normally inside a
// destructor that runs during unwinding.
Grid::Batch::Batch(Grid &grid) : m_grid(grid), m_exceptionsBefore(std::uncaught_exceptions())
{
    ++m_grid.m_batchDepth;
}

Grid::Batch::~Batch() noexcept(false)
{
    if (--m_grid.m_batchDepth > 0 || m_grid.m_firstCol > m_grid.m_lastCol)
        return;
    // The rectangle is reset before the callback runs, so a callback that throws or writes cells
    // leaves nothing behind for the next batch.
    const int firstCol = std::exchange(m_grid.m_firstCol, Size);
    const int firstRow = std::exchange(m_grid.m_firstRow, Size);
    const int lastCol = std::exchange(m_grid.m_lastCol, -1);
    const int lastRow = std::exchange(m_grid.m_lastRow, -1);
    if (!m_grid.m_onCellsChanged)
        return;
    if (std::uncaught_exceptions() == m_exceptionsBefore) {
        m_grid.m_onCellsChanged(firstCol, firstRow, lastCol, lastRow);
        return;
    }
    // Unwinding: a second exception from here would end the program.
    try {
        m_grid.m_onCellsChanged(firstCol, firstRow, lastCol, lastRow);
    } catch (...) {
    }
}

bool Grid::isDataCell(int col, int row)
{
    return col >= FirstData && col <= LastData && row >= FirstData && row <= LastData;
}

int Grid::byteOf(int col, int row)
{
    // Column 2, row 5 gives 4 * 16 + 1 = 65, byte 41.
    return (row - 1) * 16 + (col - 1);
}

void FillHeaders(Grid &grid)
{
    const Grid::Batch batch(grid);
    for (int i = Grid::FirstData; i <= Grid::LastData; ++i) {
        // The same label heads row i and column i; the corner cell (0, 0) is left as it is.
        const std::string label = HexDigitText(static_cast<std::uint8_t>(i - 1));
        grid.setCell(0, i, label);
        grid.setCell(i, 0, label);
    }
}

void TakeSnapshot(const Grid &grid, Snapshot &snapshot)
{
    for (int byte = 0; byte < 256; ++byte) {
        snapshot.cells[std::size_t(byte)] = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        snapshot.markerLines[std::size_t(byte)] = grid.markerLine(byte);
    }
}

void RestoreSnapshot(Grid &grid, const Snapshot &snapshot)
{
    const Grid::Batch batch(grid);
    for (int byte = 0; byte < 256; ++byte) {
        // The cell goes first: setCell drops the marker line when the text differs, so a line set
        // before it could be lost.
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), snapshot.cells[std::size_t(byte)]);
        grid.setMarkerLine(byte, snapshot.markerLines[std::size_t(byte)]);
    }
}

void ClearTable(Grid &grid, Snapshot &snapshot)
{
    // Must come before the clearing, which drops the marker lines along with the texts.
    TakeSnapshot(grid, snapshot);
    const Grid::Batch batch(grid);
    for (int byte = 0; byte < 256; ++byte)
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), {});
}

std::string PositionText(const Grid &grid, int col, int row)
{
    std::string text(13, ' ');
    text += '$';
    text += HexDigitText(static_cast<std::uint8_t>(row - 1));
    text += HexDigitText(static_cast<std::uint8_t>(col - 1));
    text += "=\xB0";
    const std::string &cell = grid.Cells(col, row);
    // A text of exactly 256 bytes is shown whole; one of 257 loses its last byte to the "...".
    if (cell.size() > PositionTextLimit) {
        text.append(cell, 0, PositionTextLimit);
        text += "...";
    } else {
        text += cell;
    }
    text += '\xB0';
    return text;
}

} // namespace table
