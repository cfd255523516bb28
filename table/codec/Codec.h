#pragma once

#include "codec/PrefixTree.h"
#include "text/Unicode.h"
#include "model/Grid.h"
#include "model/MultiByte.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace table {

class ExpectedText;

// The texts of the two marker cells.
inline constexpr std::string_view EndMarker = "{/}";
inline constexpr std::string_view LineBreakMarker = "{*}";

// "<$XX>": how decoding shows a byte no key matches, and how encoding is
// told to write that byte.
std::string EscapedByte(unsigned char byte);

// One key of a table: one or more bytes and the text they stand for, as the
// table file writes it (a "\n" in it is still a backslash and an n; Codec
// reads it).
struct TableKey
{
    enum class Role
    {
        Text,        // an entry; a text "{/}" or "{*}" is the marker's
        End,         // ends a string; `text` is its label, or "{/}" for none
        LineBreak,   // a line break; `text` is its label, or "{*}" for none
        Control,     // `text` is its label, followed by `parameters` bytes
    };

    std::string bytes;
    std::string text;
    Role role = Role::Text;
    std::size_t parameters = 0;   // Control: the bytes that follow the key
    // Control: how each parameter byte may be typed besides "<$XX>": 'X'
    // two hex digits, 'D' decimal, 'B' binary, ' ' only as "<$XX>".
    std::string formats = {};

    friend bool operator==(const TableKey &, const TableKey &) = default;
};

// The lower of two keys, the one encoding takes where both give the same
// text: the shorter, then the lower bytes.
bool LowerKey(std::string_view a, std::string_view b);

// The key of a marker cell, `byte` holding "{/}" or "{*}": an end or a line
// break, whose text is the label of `line`, the line it was read from, when
// that line has one.
TableKey MarkerKey(unsigned char byte, std::string_view marker, std::string_view line);

// The key of a multi-byte entry or a control code line, as
// ParseMultiByteLine reads it. A control code's text is its label, followed
// by parameters after commas: "$F0=[area],%2X" (one byte for each
// parameter: "%2X", "%D" and named ones such as "id"; a number alone counts
// that many bytes), or "$F0=2" (no label: the key shows as "<$F0>", then 2
// bytes).
TableKey EntryKey(MultiByteEntry entry);

// The keys of a table: every data cell with text (one byte each; a marker
// with the label of the line it was read from), then every multi-byte entry
// and control code among the other lines, in their order. An entry may come
// again, and may have an empty text: see Codec.
std::vector<TableKey> TableKeys(const Grid &grid, std::string_view otherLines);

// The keys of TableKeys, each bytes once, as a KeyIndex keeps them: where
// those bytes were first given, the last key given with them. One pass over
// the lines that makes a key only for each distinct bytes, for a table of
// millions of lines over a few thousand keys.
std::vector<TableKey> DistinctTableKeys(const Grid &grid, std::string_view otherLines);
// The same keys read from the named table file in one pass, a `piece` of
// bytes at a time as a load reads it, with no grid and no copy of its other
// lines: a cell's key is what its last line leaves in it. `encoding`
// receives the one its texts are in.
std::vector<TableKey> ReadTableKeys(const std::string &name, Encoding &encoding, std::size_t piece = std::size_t(1) << 20);

// The keys with their texts in UTF-8, from a table's `encoding`.
std::vector<TableKey> Utf8Keys(std::vector<TableKey> keys, Encoding encoding);

// Whether a key ends a string: an end key, or an entry whose text is "{/}".
bool IsEndKey(const TableKey &key);
// Whether a key is a line break: a line-break key, or an entry whose text
// is "{*}".
bool IsLineBreakKey(const TableKey &key);

// What decoding gives for a key, and what encoding looks for: "\n" in a
// text is a line break (any other backslash stays itself); a line-break key
// gives its label and a line break; an end key its label, "{/}" for none; a
// control code its label (its parameters follow it).
std::string KeyText(const TableKey &key);

// A table's text with "\n" written in it as the line break it stands for;
// every other backslash stays itself.
std::string WithLineBreaks(std::string_view text);

struct DecodeOptions
{
    // An end marker ends the string. When false it gives its text, "{/}",
    // and decoding goes on.
    bool stopAtEnd = true;
    // What a byte that no key matches gives; empty for "<$XX>".
    std::string_view unmapped;
    // Decoding pauses after the first key that reaches this many bytes, so
    // that a long run is decoded a block at a time; the keys are still
    // matched against all the bytes given.
    std::size_t pauseAfter = std::size_t(-1);
};

// Decoding to compare with a text, or to show every string of some bytes:
// an end marker gives its text "{/}", and decoding goes on.
inline constexpr DecodeOptions Continuing{.stopAtEnd = false, .unmapped = {}};

struct Decoded
{
    std::string text;                    // in the table's encoding
    std::size_t consumed = 0;            // bytes read, an end marker included
    bool ended = false;                  // stopped at an end marker
    bool endLabelled = false;            // ...whose label ends the text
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

// How a codec encodes: with the fewest bytes, or as a game's own greedy
// encoder does, with the longest text at each place.
enum class EncodingWay
{
    Shortest,
    Greedy,
};

// The byte of a "<$XX>" (either case) at the start of `text`, if one is there.
std::optional<unsigned char> EscapedByteAt(std::string_view text);

// A list of keys made ready for a Codec. A later key with the same bytes
// replaces an earlier one, as a later line does in the grid; a key left with
// an empty text is no key. A table's codec is made of two, its cells' keys
// and its entries' keys: kept apart, the millions of entries of a large
// table are made ready once and shared while the cells change.
class KeyIndex
{
public:
    KeyIndex();
    explicit KeyIndex(std::vector<TableKey> keys);

    // The keys in force, each once, in the order first given.
    const std::vector<TableKey> &keys() const { return m_keys; }
    // Whether some key had these bytes, one left with an empty text too.
    bool has(std::string_view bytes) const;

private:
    friend class Codec;

    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    static constexpr std::uint32_t None = PrefixTree::None;

    // Fills the indexes from m_keys.
    void index();
    void indexTexts();
    // The key with these bytes, or None.
    std::uint32_t find(std::string_view bytes) const;

    // The keys that encoding takes for one text: the lowest whose text it
    // is, and the lowest whose text less its closing line breaks it is.
    struct TextKeys
    {
        std::uint32_t text = None;
        std::uint32_t label = None;
    };

    std::vector<TableKey> m_keys;
    std::vector<std::string> m_texts;       // KeyText of each key
    std::uint32_t m_end = None;             // the lowest end key, if any
    std::size_t m_longestStep = 0;          // the longest text a key covers, parameters included
    std::array<std::uint32_t, 256> m_single;   // index into m_keys, or None
    PrefixTree m_multi;                     // keys of two or more bytes -> index into m_keys
    PrefixTree m_byText;                    // texts -> index into m_textKeys
    std::vector<TextKeys> m_textKeys;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_gone;   // bytes of keys left with an empty text
};

// Turns bytes into text and text into bytes with a table's keys.
//
// Decoding takes, at each position, the longest key that matches the bytes
// there; a key longer than the bytes left does not match. A key gives its
// KeyText; an end key ends the string after its label (none for an end
// marker without one); a control code's parameter bytes follow its label as
// "<$XX>" each. A byte that no key matches gives "<$XX>" and decoding goes
// on.
//
// Encoding takes, at each position, the longest KeyText that matches, the
// lowest key of those with that text (shortest first, then by byte value),
// and after a control code's label as many "<$XX>" as it has parameters. A
// KeyText that ends in line breaks also matches without them, where no key
// has that shorter text.
// "<$XX>" gives the byte XX, and "{/}" the lowest end key, unless a text at
// least as long matches there. That is the greedy way; by default encoding
// takes the fewest bytes over the same steps (see EncodeShortest).
class Codec
{
public:
    Codec();
    explicit Codec(std::vector<TableKey> keys);
    // The keys of `first`, then those of `later`, as if they were one list.
    Codec(std::vector<TableKey> first, std::shared_ptr<const KeyIndex> later);

    // `encoding` says how characters are counted for UnmappedCharacter.
    Decoded decode(std::string_view bytes, const DecodeOptions &options = {}) const;
    // The same into `result`, whose room is kept for the next block.
    void decode(std::string_view bytes, const DecodeOptions &options, Decoded &result) const;
    // Encodes in the way set: the fewest bytes unless told otherwise.
    // `checkBack`: decode the bytes again to tell whether they come back
    // (decodedBack); a caller that compares the bytes itself needs not.
    Encoded encode(std::string_view text, Encoding encoding, bool checkBack = true) const;

    Encoded encodeGreedy(std::string_view text, Encoding encoding, bool checkBack = true) const;

    // The step greedy encoding takes at the start of `text` where it is the
    // only one that leads on (every shorter text there is followed by a
    // character no step starts with), so that every way of covering the
    // text takes it, the fewest bytes too: a key's text (its parameters as
    // "<$XX>" follow), "<$XX>" or "{/}", and the text it matches. None where
    // another step could be taken, or none at all.
    struct OnlyStep
    {
        enum Kind { None, Key, Escape, End } kind = None;
        std::size_t length = 0;
        const TableKey *key = nullptr;        // a Key's
        const std::string *text = nullptr;   // ...and its KeyText
        // Decoding reads the step back as it is among any other bytes (no
        // longer key starts with its bytes, all its parameters written).
        bool readsBack = false;
    };
    OnlyStep onlyStep(std::string_view text) const;

    // Whether encoding `text` either way gives `bytes`, which decode (going
    // on past end markers) to `text`: known by one walk over the keys that
    // decoding reads, each the only step encoding could take at its place.
    // False where that is not certain, which says nothing either way.
    bool encodesBackSurely(std::string_view bytes, std::string_view text) const;
    void setEncodingWay(EncodingWay way) { m_way = way; }
    EncodingWay encodingWay() const { return m_way; }

    // The longest key that matches the start of `bytes`; null for none.
    const TableKey *match(std::string_view bytes) const;
    // The same with its KeyText.
    struct ByteMatch
    {
        const TableKey *key = nullptr;
        const std::string *text = nullptr;
    };
    ByteMatch matchText(std::string_view bytes) const;

    // A text that starts a text, with the key encoding takes for it.
    struct TextMatch
    {
        const TableKey *key = nullptr;
        std::size_t length = 0;   // of the text matched (a label may match without its line breaks)
        const std::string *text = nullptr;   // the key's KeyText
    };
    // Every text of the keys that starts `text`, shortest first, each as
    // encoding would take it; `matches` is cleared first.
    void textMatches(std::string_view text, std::vector<TextMatch> &matches) const;
    // The key encoding takes for the whole of `text`; a null key for none.
    TextMatch textKey(std::string_view text) const;
    // Whether `bytes` decode (going on past end markers) to `text`, a block
    // at a time, so that the text decoded is never held whole.
    bool decodesAs(std::string_view bytes, std::string_view text) const;
    // The end key "{/}" encodes to; null for none.
    const TableKey *lowestEndKey() const;
    // The most text one key covers when encoding: its KeyText and its
    // parameters written as "<$XX>".
    std::size_t longestStep() const;

    // The keys in force, each once, in the order first given.
    std::vector<TableKey> keys() const;

private:
    class TextOut;

    // A key of one of the two lists; none when `part` is null.
    struct Found
    {
        const KeyIndex *part = nullptr;
        std::uint32_t key = KeyIndex::None;

        explicit operator bool() const { return part != nullptr; }
        const TableKey &operator*() const { return part->m_keys[key]; }
        const TableKey *operator->() const { return &part->m_keys[key]; }
        const std::string &text() const { return part->m_texts[key]; }
    };

    Found matchKey(std::string_view bytes) const;
    // Decodes the plain bytes from `at` on, up to `end` or the first byte
    // that is not; returns where it stopped.
    std::size_t decodePlain(std::string_view bytes, std::size_t at, std::size_t end, TextOut &text) const;
    Found found(bool later, std::uint32_t key) const
    {
        return key == KeyIndex::None ? Found{} : Found{later ? m_later.get() : &m_first, key};
    }
    // Calls f(key, length) for each text of the keys that starts `text`,
    // shortest first, with the lowest key whose text it is; failing that,
    // the lowest whose text less its closing line breaks it is.
    template <typename F>
    void forEachText(std::string_view text, F &&f) const;
    // The same with the keys of one list (the later when `later`).
    template <typename F>
    void forEachTextIn(bool later, std::string_view text, F &&f) const;
    // The key with the longest text that starts `text`, found as
    // forEachText finds it, and that text's length.
    std::pair<Found, std::size_t> longestText(std::string_view text) const;
    // The lower of two keys found, either of which may be none.
    static Found lower(Found a, Found b);
    // The lowest end key of both lists, if any. Found when asked, not kept:
    // a Found points into m_first, which a copy of the codec does not share.
    Found endKey() const;

    // What decoding does at a byte: the one-byte key there, if any (of the
    // later list when `later`), and whether a longer key starts with it.
    struct ByteKeys
    {
        std::uint32_t key = KeyIndex::None;
        bool later = false;
        bool longer = false;
    };
    // A byte whose key only gives its text (no end, no parameters, no longer
    // key starting with it), a text of at most 15 bytes: decoding copies all
    // 16 bytes of the entry and moves on by `size`, one look-up a byte. A
    // `size` of 0 sends the byte the long way.
    struct PlainByte
    {
        char text[15] = {};
        std::uint8_t size = 0;
    };

    // What encoding may take for granted at each key's text (see
    // EncodingShortcuts.cpp), found when first wanted: a codec made again
    // each time a cell changes need not find it for every entry. Copies of
    // a codec share it, as they have the same keys.
    enum StepFact : std::uint8_t
    {
        Alone = 1,       // no shorter text at its place leads on
        GoesOn = 2,      // a longer text, an escape or "{/}" may start with it
        ReadsBack = 4,   // no longer key starts with its bytes
    };
    struct StepFacts
    {
        std::once_flag found;
        std::vector<std::uint8_t> first, later;   // of each key of the two lists
        std::array<bool, 256> startsStep{};       // a character some step starts with
    };
    const StepFacts &stepFacts() const;
    std::uint8_t findFacts(Found key, Found end, const std::array<bool, 256> &startsStep) const;
    std::uint8_t factsOf(const StepFacts &facts, Found key) const
    {
        return (key.part == &m_first ? facts.first : facts.later)[key.key];
    }
    // A control code's parameters after its label, at `at` of `text`, as
    // greedy encoding reads them: how many.
    static std::size_t writeParameters(const TableKey &key, std::string_view text, std::size_t &at, TextOut &bytes,
                                       ExpectedText &expected);
    // Whether a byte written alone decodes as it does among any others.
    bool byteReadsBack(unsigned char byte) const
    {
        const ByteKeys &keys = m_bytes[byte];
        return !keys.longer && (keys.key == KeyIndex::None || (*found(keys.later, keys.key)).parameters == 0);
    }
    // Whether some key's bytes are longer than `bytes` and start with them.
    bool longerBytes(std::string_view bytes) const;
    // Whether no step at the start of `text` is longer than `length`.
    bool nothingLonger(std::string_view text, std::size_t length, bool hasEnd) const;

    KeyIndex m_first;
    std::shared_ptr<const KeyIndex> m_later;
    std::array<ByteKeys, 256> m_bytes;
    std::array<PlainByte, 256> m_plain;
    EncodingWay m_way = EncodingWay::Shortest;
    std::shared_ptr<StepFacts> m_facts = std::make_shared<StepFacts>();
};

} // namespace table
