#include "CommandTable.h"

#include "io/TableFile.h"
#include "text/Utf8.h"

std::vector<table::TableKey> tableKeys(const std::string &name)
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkRows bookmarks;
    table::FileLayout layout;
    table::LoadTable(name, grid, otherLines, bookmarks, &layout);
    return table::Utf8Keys(table::DistinctTableKeys(grid, otherLines), layout.encoding());
}
