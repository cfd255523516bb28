#include "codec/Codec.h"

#include "codec/KeySlots.h"

#include "io/FileAccess.h"
#include "io/TableFile.h"
#include "model/MultiByte.h"
#include "model/TableLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <utility>

// The keys a table gives: its cells, its entries and markers, each once.

namespace table {

std::string WithLineBreaks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string EscapedByte(unsigned char byte)
{
    return "<$" + HexBytes({reinterpret_cast<const char *>(&byte), 1}) + ">";
}

bool LowerKey(std::string_view a, std::string_view b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

TableKey MarkerKey(unsigned char byte, std::string_view marker, std::string_view line)
{
    TableKey key{std::string(1, static_cast<char>(byte)), std::string(marker)};
    key.role = marker == EndMarker ? TableKey::Role::End : TableKey::Role::LineBreak;
    if (const auto label = MarkerLabel(line); label && !label->empty())
        key.text = *label;
    return key;
}

TableKey EntryKey(MultiByteEntry entry)
{
    if (!entry.control)
        return {std::move(entry.key), std::move(entry.text)};
    TableKey key{std::move(entry.key), {}, TableKey::Role::Control};
    const std::string_view value = entry.text;
    const auto number = [](std::string_view text) -> std::optional<std::size_t> {
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return std::size_t(std::stoul(std::string(text)));
    };
    if (const auto n = number(value)) {
        // The older form: a count alone, the key shown as its bytes.
        for (const char byte : key.bytes)
            key.text += EscapedByte(static_cast<unsigned char>(byte));
        key.parameters = *n;
        return key;
    }
    const std::size_t comma = value.find(',');
    key.text = value.substr(0, comma);
    for (std::size_t at = comma; at != std::string_view::npos;) {
        const std::size_t next = value.find(',', at + 1);
        const std::string_view parameter = value.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        const std::size_t bytes = number(parameter).value_or(1);
        key.parameters += bytes;
        const char format = parameter.starts_with('%') && !parameter.empty()
                                ? static_cast<char>(std::toupper(static_cast<unsigned char>(parameter.back())))
                                : ' ';
        key.formats.append(bytes, format == 'X' || format == 'D' || format == 'B' ? format : ' ');
        at = next;
    }
    return key;
}

std::vector<TableKey> TableKeys(const Grid &grid, std::string_view otherLines)
{
    std::vector<TableKey> keys;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string &text = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        if (text.empty())
            continue;
        if (text == EndMarker || text == LineBreakMarker)
            keys.push_back(MarkerKey(static_cast<unsigned char>(byte), text, grid.markerLine(byte)));
        else
            keys.push_back({std::string(1, static_cast<char>(byte)), text});
    }
    ForEachOtherLine(otherLines, [&keys](std::size_t, std::string_view line) {
        if (auto entry = ParseMultiByteLine(line))
            keys.push_back(EntryKey(std::move(*entry)));
    });
    return keys;
}

namespace {

// The key of a cell with text, as TableKeys makes it; `markerLine` the line
// a marker was last read from.
TableKey cellKey(int byte, const std::string &text, std::string_view markerLine)
{
    if (text == EndMarker || text == LineBreakMarker)
        return MarkerKey(static_cast<unsigned char>(byte), text, markerLine);
    return {std::string(1, static_cast<char>(byte)), text};
}

// Where each distinct key was first given, and what gives it last: a cell
// (`line` empty) or an other line.
class DistinctKeys
{
public:
    [[gnu::always_inline]] void given(std::string_view bytes, int cell, std::string_view line)
    {
        givenIn(m_slots[bytes], cell, line);
    }
    // The same, with the key's slot found.
    [[gnu::always_inline]] void givenIn(std::uint32_t &found, int cell, std::string_view line)
    {
        if (found == KeySlots::None) {
            found = std::uint32_t(m_places.size());
            m_places.push_back({cell, false, line});
            m_kept.emplace_back();
        }
        // Read once: the stores to the place below could be to it, as far
        // as the compiler knows.
        const std::uint32_t slot = found;
        Place &place = m_places[slot];
        place.cell = cell;
        place.line = line;
        if (!place.fresh) {
            place.fresh = true;
            m_fresh.push_back(slot);
        }
    }
    // The lines given since the last call are copied: the text they are
    // in is about to go.
    void keepLines()
    {
        for (const std::uint32_t slot : m_fresh) {
            Place &place = m_places[slot];
            m_kept[slot].assign(place.line);
            place.line = m_kept[slot];
            place.fresh = false;
        }
        m_fresh.clear();
    }

    // The key of an other line that is an entry or a control code. Most are
    // entries of two-byte keys, read here in place.
    [[gnu::always_inline]] void givenByLine(std::string_view line)
    {
        if (!givenTwoBytes(line) && OtherLineKey(line, m_key))
            given(m_key, -1, line);
    }
    // Whether the line is an entry of a two-byte key ("8140="), given. Such
    // a line is an other line whatever else it holds.
    [[gnu::always_inline]] bool givenTwoBytes(std::string_view line)
    {
        const int key = TwoByteEntryKey(line);
        if (key < 0)
            return false;
        givenIn(m_slots.pair(unsigned(key)), -1, line);
        return true;
    }

    // The other lines' keys, after those of the cells given before them.
    void givenAfter(const DistinctKeys &others)
    {
        for (const Place &place : others.m_places)
            givenByLine(place.line);
    }

    // `cellKey(byte)` makes a cell's key.
    template <typename CellKey>
    std::vector<TableKey> keys(CellKey &&cellKey) const
    {
        std::vector<TableKey> keys;
        keys.reserve(m_places.size());
        for (const Place &place : m_places)
            keys.push_back(place.line.empty() ? cellKey(place.cell) : EntryKey(*ParseMultiByteLine(place.line)));
        return keys;
    }

private:
    struct Place
    {
        int cell;
        bool fresh;   // given since keepLines()
        std::string_view line;
    };

    std::vector<Place> m_places;
    std::deque<std::string> m_kept;       // each place's line, once kept (where it stays as more are added)
    std::vector<std::uint32_t> m_fresh;   // the places given since keepLines()
    KeySlots m_slots;
    std::string m_key;
};

// A table file's keys read from its text, which may come in pieces that
// each end after a LF: each cell's text and marker line as its last line
// leaves them, the other lines' keys as they come.
class KeysReader
{
public:
    void read(std::string_view piece, LineEnd lineEnd)
    {
        ForEachLine(piece, lineEnd, [this](std::string_view line) __attribute__((always_inline)) { readLine(line); });
        // What the piece's lines left is copied before the piece goes.
        for (int word = 0; word < 4; ++word)
            for (std::uint64_t bits = std::exchange(m_fresh[std::size_t(word)], 0); bits; bits &= bits - 1) {
                const auto byte = std::size_t(word * 64 + std::countr_zero(bits));
                m_cells[byte] = m_cellTexts[byte].assign(m_cells[byte]);
                m_markerLines[byte] = m_markerTexts[byte].assign(m_markerLines[byte]);
            }
        m_others.keepLines();
    }

    std::vector<TableKey> keys()
    {
        DistinctKeys distinct;
        for (int byte = 0; byte < 256; ++byte)
            if (!m_cells[std::size_t(byte)].empty()) {
                const char key = static_cast<char>(byte);
                distinct.given({&key, 1}, byte, {});
            }
        distinct.givenAfter(m_others);
        return distinct.keys([this](int byte) {
            return cellKey(byte, std::string(m_cells[std::size_t(byte)]), m_markerLines[std::size_t(byte)]);
        });
    }

private:
    [[gnu::always_inline]] void readLine(std::string_view line)
    {
        if (m_others.givenTwoBytes(line))
            return;
        const TableLine parsed = ParseLine(line);
        switch (parsed.kind) {
        case LineKind::Marker:
            setCell(parsed.byte, parsed.marker == '/' ? EndMarker : LineBreakMarker,
                    parsed.text.empty() ? std::string_view() : line);
            break;
        case LineKind::Entry:
            setCell(parsed.byte, parsed.text, {});
            break;
        case LineKind::Other:
            m_others.givenByLine(line);
            break;
        case LineKind::Bookmark:
        case LineKind::Blank:
            break;
        }
    }
    void setCell(int byte, std::string_view text, std::string_view markerLine)
    {
        m_cells[std::size_t(byte)] = text;
        m_markerLines[std::size_t(byte)] = markerLine;
        m_fresh[std::size_t(byte / 64)] |= std::uint64_t(1) << byte % 64;
    }

    std::array<std::string_view, 256> m_cells{}, m_markerLines{};
    std::array<std::string, 256> m_cellTexts, m_markerTexts;   // copies, once a piece is done
    std::array<std::uint64_t, 4> m_fresh{};                    // the cells set in the piece at hand
    DistinctKeys m_others;
};

} // namespace

bool OtherLineKey(std::string_view line, std::string &key)
{
    key.clear();
    const bool control = line.starts_with('$');
    const std::size_t length = control ? detail::controlKeyLength(line) : detail::multiByteKeyLength(line);
    for (std::size_t i = 0, at = control; i < length; ++i, at += 2)
        key += static_cast<char>(HexDigitOf(line[at]) * 16 + HexDigitOf(line[at + 1]));
    return length != 0;
}

std::vector<TableKey> DistinctTableKeys(const Grid &grid, std::string_view otherLines)
{
    DistinctKeys distinct;
    for (int byte = 0; byte < 256; ++byte)
        if (!grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)).empty()) {
            const char key = static_cast<char>(byte);
            distinct.given({&key, 1}, byte, {});
        }
    // The other lines each end in CR LF.
    ForEachLine(otherLines, LineEnd::Lf, [&](std::string_view line) { distinct.givenByLine(line); });
    return distinct.keys([&grid](int byte) {
        return cellKey(byte, grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)), grid.markerLine(byte));
    });
}

std::vector<TableKey> ReadTableKeys(const std::string &name, Encoding &encoding, std::size_t piece)
{
    // Read a piece at a time into the same room, which stays in the cache
    // while its lines are read, as a load reads; a LF always ends a line.
    FileReader file(name);
    std::string buffer(std::max<std::size_t>(1, std::min(piece, file.size() + 1)), '\0');
    FileLayout layout;
    KeysReader reader;
    bool first = true;
    LineEnd lineEnd = LineEnd::Lf;
    const auto read = [&](std::string_view text) {
        if (std::exchange(first, false)) {
            text = layout.afterByteOrderMark(text);
            // A first piece with no LF is the whole file.
            lineEnd = LineEndOf(text);
        }
        if (!layout.byteOrderMark)
            layout.utf8.add(text);
        reader.read(text, lineEnd);
    };
    ReadLinesInPieces(file, buffer, read);
    encoding = layout.encoding();
    return reader.keys();
}

std::vector<TableKey> Utf8Keys(std::vector<TableKey> keys, Encoding encoding)
{
    if (encoding != Encoding::Utf8)
        for (TableKey &key : keys)
            key.text = ToUtf8(key.text, encoding);
    return keys;
}

bool IsEndKey(const TableKey &key)
{
    return key.role == TableKey::Role::End || (key.role == TableKey::Role::Text && key.text == EndMarker);
}

bool IsLineBreakKey(const TableKey &key)
{
    return key.role == TableKey::Role::LineBreak || (key.role == TableKey::Role::Text && key.text == LineBreakMarker);
}

std::string KeyText(const TableKey &key)
{
    if (IsLineBreakKey(key))
        return key.text == LineBreakMarker ? "\n" : WithLineBreaks(key.text) + "\n";
    if (IsEndKey(key))
        return key.text == EndMarker ? std::string(EndMarker) : WithLineBreaks(key.text);
    return WithLineBreaks(key.text);
}

} // namespace table
