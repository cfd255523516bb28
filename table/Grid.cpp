#include "Grid.h"

#include "HexDigits.h"

#include <stdexcept>

namespace table {

std::size_t Grid::indexOf(int col, int row)
{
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
    m_cells[indexOf(col, row)].assign(text);
    if (m_onCellChanged)
        m_onCellChanged(col, row);
}

void Grid::setOnCellChanged(CellChanged callback)
{
    m_onCellChanged = std::move(callback);
}

bool Grid::isDataCell(int col, int row)
{
    return col >= FirstData && col <= LastData && row >= FirstData && row <= LastData;
}

int Grid::byteOf(int col, int row)
{
    return (row - 1) * 16 + (col - 1);
}

void FillHeaders(Grid &grid)
{
    for (int i = Grid::FirstData; i <= Grid::LastData; ++i) {
        const std::string label = HexDigitText(static_cast<std::uint8_t>(i - 1));
        grid.setCell(0, i, label);
        grid.setCell(i, 0, label);
    }
}

void TakeSnapshot(const Grid &grid, Snapshot &snapshot)
{
    for (int byte = 0; byte < 256; ++byte)
        snapshot[byte] = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
}

void RestoreSnapshot(Grid &grid, const Snapshot &snapshot)
{
    for (int byte = 0; byte < 256; ++byte)
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), snapshot[byte]);
}

void ClearTable(Grid &grid, Snapshot &snapshot)
{
    TakeSnapshot(grid, snapshot);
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
    text += grid.Cells(col, row);
    text += '\xB0';
    return text;
}

} // namespace table
