#include "MultiByte.h"

#include "HexDigits.h"

namespace table {

std::optional<MultiByteEntry> ParseMultiByteLine(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals < 4 || equals % 2 != 0)
        return std::nullopt;
    MultiByteEntry entry;
    entry.key.reserve(equals / 2);
    for (std::size_t i = 0; i < equals; i += 2) {
        const auto high = HexDigitValue(line.substr(i, 1));
        const auto low = HexDigitValue(line.substr(i + 1, 1));
        if (!high || !low)
            return std::nullopt;
        entry.key += static_cast<char>(*high * 16 + *low);
    }
    entry.text = line.substr(equals + 1);
    return entry;
}

std::vector<MultiByteEntry> MultiByteEntries(std::string_view otherLines)
{
    std::vector<MultiByteEntry> entries;
    std::size_t start = 0;
    while (start < otherLines.size()) {
        const std::size_t end = otherLines.find("\r\n", start);
        const std::size_t length = (end == std::string_view::npos ? otherLines.size() : end) - start;
        if (auto entry = ParseMultiByteLine(otherLines.substr(start, length))) {
            entry->offset = start;
            entry->length = length;
            entries.push_back(std::move(*entry));
        }
        start += length + 2;
    }
    return entries;
}

} // namespace table
