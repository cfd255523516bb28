#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace table {

// The table as the user sees it: 17 by 17 cells addressed column first.
// Row 0 and column 0 carry the hex labels; data cell (c, r), 1 <= c, r <= 16,
// holds the text of byte (r - 1) * 16 + (c - 1). A text is any byte string;
// empty means the byte has no entry.
class Grid
{
public:
    static constexpr int Size = 17;
    static constexpr int FirstData = 1;
    static constexpr int LastData = 16;

    // Called after every write, so that a view over the grid can follow.
    using CellChanged = std::function<void(int col, int row)>;

    const std::string &Cells(int col, int row) const;
    // Copies into the cell's own storage, which a table being read reuses.
    void setCell(int col, int row, std::string_view text);

    void setOnCellChanged(CellChanged callback);

    static bool isDataCell(int col, int row);
    static int byteOf(int col, int row);   // data cells only
    static int colOf(int byte) { return byte % 16 + 1; }
    static int rowOf(int byte) { return byte / 16 + 1; }

private:
    static std::size_t indexOf(int col, int row);

    std::array<std::string, Size * Size> m_cells;
    CellChanged m_onCellChanged;
};

// The 256 data cells in byte order, 00 first.
using Snapshot = std::array<std::string, 256>;

void FillHeaders(Grid &grid);
void TakeSnapshot(const Grid &grid, Snapshot &snapshot);
void RestoreSnapshot(Grid &grid, const Snapshot &snapshot);
// Takes the snapshot, then empties every data cell; the labels stay.
void ClearTable(Grid &grid, Snapshot &snapshot);

// The read-out shown when data cell (col, row) is selected: thirteen
// spaces, "$", row digit, column digit, "=", then the cell's text between two
// degree signs (byte B0, as the rest of the text is Windows-1250 bytes too).
std::string PositionText(const Grid &grid, int col, int row);

} // namespace table
