// Reads any bytes as a table file, writes the table back, then reads and
// writes that text again: the second text must equal the first, or the
// reader and the writer disagree about some line. On the way it checks that
// no line writes into the label cells, and that reading the text in two
// pieces cut after a LF, as a load from disk does, gives the same table.

#include "Grid.h"
#include "TableFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::string readAndWrite(std::initializer_list<std::string_view> pieces)
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkList bookmarks;
    for (const std::string_view piece : pieces)
        table::ReadTable(piece, grid, otherLines, bookmarks);
    for (int i = 0; i < table::Grid::Size; ++i)
        if (!grid.Cells(i, 0).empty() || !grid.Cells(0, i).empty())
            fault("a line was written into a label cell");
    return table::TableText(grid, otherLines, bookmarks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::string first = readAndWrite({text});

    const std::size_t lf = text.rfind('\n', size / 2);
    if (lf != std::string_view::npos
        && readAndWrite({text.substr(0, lf + 1), text.substr(lf + 1)}) != first)
        fault("the text read in two pieces gives another table");

    if (readAndWrite({first}) != first)
        fault("a second save differs from the first");
    return 0;
}
