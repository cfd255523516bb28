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

std::string_view ScriptIn(std::string_view script, table::Encoding encoding, std::string &converted)
{
    table::Utf8Check check;
    check.add(script);
    if (check.valid())
        return script;
    converted = table::ToUtf8(script, encoding);
    return converted;
}
