#include "CommandTable.h"

#include "io/TableFile.h"
#include "text/Unicode.h"
#include "text/Utf8.h"

std::vector<table::TableKey> tableKeys(const std::string &name, table::Encoding *encoding)
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkRows bookmarks;
    table::FileLayout layout;
    table::LoadTable(name, grid, otherLines, bookmarks, &layout);
    if (encoding)
        *encoding = layout.encoding();
    return table::Utf8Keys(table::DistinctTableKeys(grid, otherLines), layout.encoding());
}

std::string ScriptOut(std::string_view text, table::Encoding encoding)
{
    if (encoding == table::Encoding::Utf8)
        return std::string(text);
    table::FromUtf8Result converted = table::FromUtf8(text, encoding);
    return converted.bad ? std::string(text) : std::move(converted.text);
}

std::string ScriptIn(std::string_view script, table::Encoding encoding)
{
    for (std::size_t at = 0; at < script.size();) {
        const std::size_t n = table::Utf8SequenceLength(script.substr(at));
        if (n == 0)
            return table::ToUtf8(script, encoding);
        at += n;
    }
    return std::string(script);
}
