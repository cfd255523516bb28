// Reads any bytes as a table file, writes the table back, then reads and
// writes that text again: the second text must equal the first, or the
// reader and the writer disagree about some line.

#include "Grid.h"
#include "TableFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string readAndWrite(std::string_view text)
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkList bookmarks;
    table::ReadTable(text, grid, otherLines, bookmarks);
    return table::TableText(grid, otherLines, bookmarks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string first = readAndWrite({reinterpret_cast<const char *>(data), size});
    const std::string second = readAndWrite(first);
    if (second != first) {
        std::fprintf(stderr, "a second save differs from the first (%zu and %zu bytes)\n",
                     first.size(), second.size());
        std::abort();
    }
    return 0;
}
