#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// An entry whose key is two or more bytes ("8140=あ", "0012A4=天"). The grid
// holds only one-byte keys, so these lines stay among the other lines, where
// they were read; this is how they are found there.
struct MultiByteEntry
{
    std::string key;          // the key's bytes, two or more
    std::string text;         // everything after the "="
    std::size_t offset = 0;   // where its line starts in the other lines
    std::size_t length = 0;   // the line's length, CR LF not included

    friend bool operator==(const MultiByteEntry &, const MultiByteEntry &) = default;
};

// The key and text of a multi-byte entry line: an even number (4 or more) of
// hex digits of either case, then "=", then the text. Empty for any other
// line. offset and length are left 0.
std::optional<MultiByteEntry> ParseMultiByteLine(std::string_view line);

// Every multi-byte entry among the other lines (each line followed by CR LF),
// in their order.
std::vector<MultiByteEntry> MultiByteEntries(std::string_view otherLines);

} // namespace table
