#pragma once

// Tables a test writes out as the lines of a table file.

#include "codec/Codec.h"
#include "io/TableFile.h"
#include "model/Grid.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Keys written as "hex=text", as in a table file.
inline std::vector<table::TableKey> keys(std::initializer_list<std::string_view> lines)
{
    std::vector<table::TableKey> result;
    for (const std::string_view line : lines) {
        const std::size_t equals = line.find('=');
        table::TableKey key;
        for (std::size_t i = 0; i < equals; i += 2)
            key.bytes += static_cast<char>(std::stoi(std::string(line.substr(i, 2)), nullptr, 16));
        key.text = line.substr(equals + 1);
        result.push_back(key);
    }
    return result;
}

// The codec of a table file's text, read as the file is.
inline table::Codec tableOf(std::string_view text)
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkRows bookmarks;
    table::ReadTable(text, grid, otherLines, bookmarks);
    return table::Codec(table::TableKeys(grid, otherLines));
}

// The same of a table's lines.
inline table::Codec codecOf(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (const std::string_view line : lines)
        (text += line) += "\r\n";
    return tableOf(text);
}
