#pragma once

#include <iterator>

// The main window's three view sizes, level 0 being the size it starts at,
// and the sizes of the lists in the other windows. Plain numbers, so that the start-up benchmark's yardstick window can take
// the same size without the windows' library.

struct PixelSize
{
    int width;
    int height;
};

struct ViewSize
{
    PixelSize window;   // outer size, frame included
    PixelSize cell;     // every column's width and every row's height
    int fontPoints;     // the grid font's size; 0: left as it is
};

inline constexpr ViewSize ViewSizes[] = {
    {{368, 321}, {20, 15}, 0},
    {{453, 321}, {25, 15}, 7},
    {{453, 372}, {25, 18}, 9},
};

inline constexpr int ViewLevels = int(std::size(ViewSizes));

// The lists of keys and texts beside the grid (bookmarks, multi-byte
// entries, hidden lines): one row height, and the key and text columns'
// first widths.
inline constexpr int ListRowHeight = 16;
inline constexpr int ListColumnWidths[] = {86, 222};
