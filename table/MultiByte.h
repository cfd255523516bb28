#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// Where a line stands among the other lines, CR LF not included.
struct LinePlace
{
    std::size_t offset = 0;
    std::size_t length = 0;

    friend bool operator==(const LinePlace &, const LinePlace &) = default;
};

// The other lines that are not multi-byte entries, in their order.
std::vector<LinePlace> LinesOtherThanEntries(std::string_view otherLines);

// The line that holds an entry: the key in upper-case digits, "=", the text.
// Empty when no such line reads back as this entry: a key of fewer than two
// bytes, or a text holding CR or LF (either would cut the line).
std::optional<std::string> MultiByteLine(std::string_view key, std::string_view text);

// The multi-byte entries of the other lines as a list to show and edit, made
// for millions of lines: a row is only its line's place, read when asked
// for. Changes stay in the list until apply() writes them into the lines, so
// a list dropped unapplied has changed nothing.
//
// Every call that reads a row takes the other lines the list was made from;
// they must not change while the list is in use, except through apply().
class MultiByteList
{
public:
    MultiByteList() = default;
    explicit MultiByteList(std::string_view otherLines);

    // Builds the list line by line, as a reader keeps the other lines: the
    // next other line as read, `offset` its start among them. Only for a
    // list with nothing to apply.
    void lineKept(std::size_t offset, std::string_view line);

    std::size_t size() const { return m_rows.size(); }
    bool changed() const { return m_changed; }

    std::string_view line(std::size_t row, std::string_view otherLines) const;
    MultiByteEntry entry(std::size_t row, std::string_view otherLines) const;
    std::uint8_t leadByte(std::size_t row, std::string_view otherLines) const;

    // Each returns false, changing nothing, when the entry has no line
    // (see MultiByteLine).
    bool set(std::size_t row, std::string_view key, std::string_view text);
    bool append(std::string_view key, std::string_view text);
    void remove(std::size_t row);

    // An edited entry's line is rewritten in its place, a removed entry's
    // line is taken out, an added entry's line follows all other lines.
    // Every other line stays as it is. The list then stands for the new
    // lines, with nothing left to apply.
    void apply(std::string &otherLines);

    // How many entries begin with each byte.
    std::array<std::size_t, 256> leadCounts(std::string_view otherLines) const;

    // The places, counted from 0 among all other lines, of the lines that
    // are not entries, as found when the list was made.
    const std::vector<std::size_t> &otherThanEntries() const { return m_otherThanEntries; }

private:
    static constexpr std::uint32_t AsRead = 0;
    static constexpr std::size_t Added = std::size_t(-1);

    struct Row
    {
        std::size_t offset;     // of the line as read, or Added
        std::uint32_t length;   // of the line as read
        std::uint32_t line;     // AsRead, or 1 + the index of its new text in m_lines
    };
    static bool isAdded(const Row &row) { return row.offset == Added; }

    std::vector<Row> m_rows;
    std::vector<std::string> m_lines;
    // Lines as read whose entries were removed: offset and length.
    std::vector<std::pair<std::size_t, std::uint32_t>> m_removed;
    std::vector<std::size_t> m_otherThanEntries;
    std::array<std::size_t, 256> m_leadCounts{};   // of the lines as read
    bool m_changed = false;
};

} // namespace table
