#include "MultiByte.h"

#include "HexDigits.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace table {

namespace {

// The key of a multi-byte entry line, checked without building it: the
// number of its bytes, or 0 for any other line.
std::size_t keyLength(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && HexDigitOf(line[i]) >= 0)
        ++i;
    if (i == line.size() || line[i] != '=' || i < 4 || i % 2 != 0)
        return 0;
    return i / 2;
}

// A line longer than a list's row can tell is left as it is, unlisted.
bool isEntryLine(std::string_view line)
{
    return keyLength(line) != 0 && line.size() <= std::numeric_limits<std::uint32_t>::max();
}

std::uint8_t byteAt(std::string_view digits)
{
    return static_cast<std::uint8_t>(*HexDigitValue(digits.substr(0, 1)) * 16
                                     + *HexDigitValue(digits.substr(1, 1)));
}

// Calls f(offset, line) for each of the other lines (each ends in CR LF; a
// line holds no LF).
template <typename F>
void forEachLine(std::string_view otherLines, F f)
{
    const char *const begin = otherLines.data();
    const char *const end = begin + otherLines.size();
    for (const char *p = begin; p < end;) {
        const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char *next = lf ? static_cast<const char *>(lf) + 1 : end;
        std::string_view line(p, static_cast<std::size_t>(next - p));
        if (line.ends_with("\r\n"))
            line.remove_suffix(2);
        f(static_cast<std::size_t>(p - begin), line);
        p = next;
    }
}

} // namespace

std::optional<MultiByteEntry> ParseMultiByteLine(std::string_view line)
{
    const std::size_t length = keyLength(line);
    if (length == 0)
        return std::nullopt;
    MultiByteEntry entry;
    entry.key.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        entry.key += static_cast<char>(byteAt(line.substr(2 * i)));
    entry.text = line.substr(2 * length + 1);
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

std::optional<std::string> MultiByteLine(std::string_view key, std::string_view text)
{
    if (key.size() < 2 || text.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    std::string line;
    line.reserve(key.size() * 2 + 1 + text.size());
    for (const char byte : key) {
        const auto value = static_cast<std::uint8_t>(byte);
        line += HexDigitText(value / 16);
        line += HexDigitText(value % 16);
    }
    line += '=';
    line += text;
    return line;
}

std::vector<LinePlace> LinesOtherThanEntries(std::string_view otherLines)
{
    std::vector<LinePlace> places;
    forEachLine(otherLines, [&places](std::size_t offset, std::string_view line) {
        if (!isEntryLine(line))
            places.push_back({offset, line.size()});
    });
    return places;
}

MultiByteList::MultiByteList(std::string_view otherLines)
{
    forEachLine(otherLines, [this](std::size_t offset, std::string_view line) { lineKept(offset, line); });
}

void MultiByteList::lineKept(std::size_t offset, std::string_view line)
{
    if (isEntryLine(line)) {
        m_rows.push_back({offset, static_cast<std::uint32_t>(line.size()), AsRead});
        ++m_leadCounts[std::size_t(HexDigitOf(line[0]) * 16 + HexDigitOf(line[1]))];
    } else {
        m_otherThanEntries.push_back(m_rows.size() + m_otherThanEntries.size());
    }
}

std::string_view MultiByteList::line(std::size_t row, std::string_view otherLines) const
{
    const Row &r = m_rows.at(row);
    if (r.line != AsRead)
        return m_lines[r.line - 1];
    return otherLines.substr(r.offset, r.length);
}

MultiByteEntry MultiByteList::entry(std::size_t row, std::string_view otherLines) const
{
    MultiByteEntry entry = *ParseMultiByteLine(line(row, otherLines));
    const Row &r = m_rows[row];
    if (r.line == AsRead) {
        entry.offset = r.offset;
        entry.length = r.length;
    }
    return entry;
}

std::uint8_t MultiByteList::leadByte(std::size_t row, std::string_view otherLines) const
{
    return byteAt(line(row, otherLines));
}

bool MultiByteList::set(std::size_t row, std::string_view key, std::string_view text)
{
    auto line = MultiByteLine(key, text);
    if (!line)
        return false;
    Row &r = m_rows.at(row);
    if (r.line == AsRead) {
        m_lines.push_back(std::move(*line));
        r.line = static_cast<std::uint32_t>(m_lines.size());
    } else {
        m_lines[r.line - 1] = std::move(*line);
    }
    m_changed = true;
    return true;
}

bool MultiByteList::append(std::string_view key, std::string_view text)
{
    auto line = MultiByteLine(key, text);
    if (!line)
        return false;
    m_lines.push_back(std::move(*line));
    m_rows.push_back({Added, 0, static_cast<std::uint32_t>(m_lines.size())});
    m_changed = true;
    return true;
}

void MultiByteList::remove(std::size_t row)
{
    const Row r = m_rows.at(row);
    // A row read from the lines takes its line out on apply; an added row
    // was never written.
    if (!isAdded(r))
        m_removed.emplace_back(r.offset, r.length);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    m_changed = true;
}

void MultiByteList::apply(std::string &otherLines)
{
    if (!m_changed)
        return;
    // What changes in the lines as read, in their order: a line rewritten,
    // or a line taken out with its CR LF.
    struct Patch
    {
        std::size_t offset, length;
        const std::string *replacement;
    };
    std::vector<Patch> patches;
    std::vector<const std::string *> added;
    for (const Row &r : m_rows) {
        if (isAdded(r))
            added.push_back(&m_lines[r.line - 1]);
        else if (r.line != AsRead)
            patches.push_back({r.offset, r.length, &m_lines[r.line - 1]});
    }
    for (const auto &[offset, length] : m_removed)
        patches.push_back({offset, std::size_t(length) + 2, nullptr});
    std::ranges::sort(patches, {}, &Patch::offset);

    std::string result;
    result.reserve(otherLines.size());
    std::size_t at = 0;
    for (const Patch &patch : patches) {
        result.append(otherLines, at, patch.offset - at);
        if (patch.replacement)
            result += *patch.replacement;
        at = patch.offset + patch.length;
    }
    result.append(otherLines, std::min(at, otherLines.size()));
    for (const std::string *line : added) {
        result += *line;
        result += "\r\n";
    }
    otherLines = std::move(result);
    *this = MultiByteList(otherLines);
}

std::array<std::size_t, 256> MultiByteList::leadCounts(std::string_view otherLines) const
{
    if (!m_changed)
        return m_leadCounts;
    std::array<std::size_t, 256> counts{};
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        ++counts[leadByte(row, otherLines)];
    return counts;
}

} // namespace table
