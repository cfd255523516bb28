#pragma once

#include "Unicode.h"
#include "Grid.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace table {

// The texts of the two marker cells.
inline constexpr std::string_view EndMarker = "{/}";
inline constexpr std::string_view LineBreakMarker = "{*}";

// "<$XX>": how decoding shows a byte no key matches, and how encoding is
// told to write that byte.
std::string EscapedByte(unsigned char byte);

// One key of a table: one or more bytes and the text they stand for.
struct TableKey
{
    std::string bytes;
    std::string text;

    friend bool operator==(const TableKey &, const TableKey &) = default;
};

// The keys of a table: every data cell with text (one byte each), then every
// multi-byte entry among the other lines, in their order. An entry may come
// again, and may have an empty text: see Codec.
std::vector<TableKey> TableKeys(const Grid &grid, std::string_view otherLines);

struct DecodeOptions
{
    // An end marker ends the string. When false it gives its text, "{/}",
    // and decoding goes on.
    bool stopAtEnd = true;
    // What a byte that no key matches gives; empty for "<$XX>".
    std::string_view unmapped;
};

struct Decoded
{
    std::string text;                    // in the table's encoding
    std::size_t consumed = 0;            // bytes read, an end marker included
    bool ended = false;                  // stopped at an end marker
    std::vector<std::size_t> unmapped;   // offsets of the bytes no key matched
};

// A character that neither an entry nor "<$XX>" covers.
struct UnmappedCharacter
{
    std::size_t offset = 0;      // in bytes of the text
    std::size_t character = 0;   // counted in characters, from 0
    std::string text;            // its bytes

    friend bool operator==(const UnmappedCharacter &, const UnmappedCharacter &) = default;
};

struct Encoded
{
    std::string bytes;
    std::vector<UnmappedCharacter> unmapped;   // nothing is written for these
    // When every character was encoded but decoding the bytes again gives
    // another text (one text on two keys, a text that is the start of
    // another): what decoding gives.
    std::optional<std::string> decodedBack;

    bool ok() const { return unmapped.empty() && !decodedBack; }
};

// Turns bytes into text and text into bytes with a table's keys.
//
// Decoding takes, at each position, the longest key that matches the bytes
// there; a key longer than the bytes left does not match. A key whose text is
// "{*}" gives a line break ("\n"); one whose text is "{/}" ends the string.
// A byte that no key matches gives "<$XX>" and decoding goes on.
//
// Encoding takes, at each position, the longest entry text that matches, the
// lowest key of those with that text (shortest first, then by byte value); a
// line break gives the line-break key and "{/}" the end key. "<$XX>" gives
// the byte XX unless an entry text at least as long matches there.
class Codec
{
public:
    Codec() : Codec(std::vector<TableKey>{}) {}
    // A later key with the same bytes replaces an earlier one, as a later
    // line does in the grid; a key left with an empty text is no key.
    explicit Codec(const std::vector<TableKey> &keys);
    Codec(const Grid &grid, std::string_view otherLines) : Codec(TableKeys(grid, otherLines)) {}

    // `encoding` says how characters are counted for UnmappedCharacter.
    Decoded decode(std::string_view bytes, const DecodeOptions &options = {}) const;
    Encoded encode(std::string_view text, Encoding encoding) const;

    // The longest key that matches the start of `bytes`; null for none.
    const TableKey *match(std::string_view bytes) const;

    // The keys in force, each once, in the order first given.
    const std::vector<TableKey> &keys() const { return m_keys; }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>;

    // The text an encoder looks for: a line break for the line-break marker.
    static std::string_view encodedText(const TableKey &key);

    std::vector<TableKey> m_keys;
    std::array<std::size_t, 256> m_single;   // index into m_keys, or npos
    Index m_multi;                    // keys of two or more bytes
    std::vector<std::size_t> m_multiLengths;   // their lengths, longest first
    Index m_byText;                   // encoded text -> lowest key with it
    std::vector<std::size_t> m_textLengths;    // longest first
};

} // namespace table
