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

    // Tells a view which cells were written: every one of them lies in the
    // rectangle from (firstCol, firstRow) to (lastCol, lastRow). Sent after
    // each write, or once when a batch of writes ends.
    using CellsChanged = std::function<void(int firstCol, int firstRow, int lastCol, int lastRow)>;

    // While a Batch lives, writes are gathered and the grid sends one notice
    // for all of them when the outermost batch ends, also when it ends by an
    // exception (what was written stays written). A command that writes
    // thousands of cells thus costs a view one update, not thousands.
    // What the callback throws leaves the batch's end, unless the batch ends
    // by an exception already: that one goes on, and the callback's is
    // dropped.
    class Batch
    {
    public:
        explicit Batch(Grid &grid);
        ~Batch() noexcept(false);
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Grid &m_grid;
        int m_exceptionsBefore;
    };

    Grid() = default;
    // A copy takes the cells, never the notice callback: that belongs to the
    // view over one grid. A grid assigned to keeps its own callback and
    // reports every cell as written.
    Grid(const Grid &other) : m_cells(other.m_cells), m_markerLines(other.m_markerLines) {}
    Grid &operator=(const Grid &other);

    const std::string &Cells(int col, int row) const;
    // Copies into the cell's own storage, which a table being read reuses.
    // A text other than the cell's own forgets the cell's marker line.
    void setCell(int col, int row, std::string_view text);

    // The line a marker cell of byte `byte` was read from, when that line
    // held more than the marker ("/FF=<END>", "*FE=<LINE>", "/=FF junk"):
    // a save writes it back as it was read, for as long as the cell holds
    // the marker. Empty for every other cell, and for a marker the user
    // typed.
    const std::string &markerLine(int byte) const { return m_markerLines.at(std::size_t(byte)); }
    void setMarkerLine(int byte, std::string_view line) { m_markerLines.at(std::size_t(byte)).assign(line); }

    void setOnCellsChanged(CellsChanged callback);

    static bool isDataCell(int col, int row);
    static int byteOf(int col, int row);   // data cells only
    static int colOf(int byte) { return byte % 16 + 1; }
    static int rowOf(int byte) { return byte / 16 + 1; }

private:
    static std::size_t indexOf(int col, int row);
    void changed(int firstCol, int firstRow, int lastCol, int lastRow);

    std::array<std::string, Size * Size> m_cells;
    std::array<std::string, 256> m_markerLines;
    CellsChanged m_onCellsChanged;
    int m_batchDepth = 0;
    // The rectangle written during the current batch; empty while
    // m_firstCol > m_lastCol.
    int m_firstCol = Size, m_firstRow = Size, m_lastCol = -1, m_lastRow = -1;
};

// The 256 data cells in byte order, 00 first, with their marker lines (see
// Grid::markerLine), so that an undo gives a marker back the line it was
// read from.
struct Snapshot
{
    std::array<std::string, 256> cells;
    std::array<std::string, 256> markerLines;

    std::string &operator[](std::size_t byte) { return cells[byte]; }
    const std::string &operator[](std::size_t byte) const { return cells[byte]; }
    auto begin() const { return cells.begin(); }
    auto end() const { return cells.end(); }
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

void FillHeaders(Grid &grid);
void TakeSnapshot(const Grid &grid, Snapshot &snapshot);
void RestoreSnapshot(Grid &grid, const Snapshot &snapshot);
// Takes the snapshot, then empties every data cell; the labels stay.
void ClearTable(Grid &grid, Snapshot &snapshot);

// The read-out shown when data cell (col, row) is selected: thirteen
// spaces, "$", row digit, column digit, "=", then the cell's text between two
// degree signs (byte B0, as the rest of the text is Windows-1250 bytes too).
// The menu bar shows a few dozen characters of it, and lays out all it is
// given: a text longer than PositionTextLimit bytes is cut there, and "..."
// marks the cut.
constexpr std::size_t PositionTextLimit = 256;
std::string PositionText(const Grid &grid, int col, int row);

} // namespace table
