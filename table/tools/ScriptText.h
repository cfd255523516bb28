#pragma once

#include "codec/Codec.h"

#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace table {

// A script's line of text as the table reads it: "\n" written in it is the
// line break that a table's text holds as "\n" (the line's own end is only
// layout, as in Atlas).
std::string ScriptLineText(std::string_view line);

// The text of the end token that ends `string` (a string's bytes), as a
// script names it ("<END>", "[end]"); empty when none ends it.
std::string EndTokenTextAt(const Codec &codec, std::string_view string);

// Whether a script's name for an end token is one of the codec's.
bool IsEndTokenText(const Codec &codec, std::string_view token);

// How a script's text reads back into a table's text, in either of the two
// ways a script is read. Atlas's: each line alone, its end only layout. The
// room rule's (a script of one string to a "#JMP"): the lines of a string
// joined, each line's end a line break, unless the line ends with one already
// (a line-break label, or "\n") or the table has none to give.
class ScriptReader
{
public:
    ScriptReader(const Codec &codec, Encoding encoding);

    // The text of a string's lines under the room rule: one line break for
    // each line's end, so that places in it keep their lines.
    std::string roomText(std::string_view text) const;
    // The bytes of some lines of text, read either way; false when some
    // character has no entry (and gave none). `from`, when given, are bytes
    // that decode (going on past end markers) to `fromText` (to `text` when
    // that is empty), which spares decoding them again where they are what
    // the text gives.
    bool bytesOf(std::string_view text, bool atlas, std::string &bytes,
                 std::optional<std::string_view> from = std::nullopt, std::string_view fromText = {}) const;

private:
    const Codec &m_codec;
    Encoding m_encoding;
    std::vector<std::string> m_labels;   // of the line-break keys
    std::string m_plainBreak;            // the text of one without a label
};

// How a dump writes a string's bytes as a script's text: what decoding gives
// with the script's keys (ScriptKeys), except for the pieces that would not
// come back from it when read as `atlas` says, written "<$XX>".
struct ScriptSpelling
{
    ScriptSpelling(const Codec &scriptCodec, Encoding encoding, bool atlas);

    const Codec &codec;
    ScriptReader reader;
    bool atlas;
    bool textBreaks;   // some text key holds a line break
    bool parameters;   // some key takes parameters
};

// Raises TableError for bytes no text gives back (a table whose texts begin
// with "<$" can take an escape's place). `decoded`, when given, is what
// decoding the bytes going on past end markers gives, for a caller that has
// it already.
std::string ScriptTextOf(const ScriptSpelling &spelling, std::string_view bytes,
                         std::optional<std::string> decoded = std::nullopt);

} // namespace table
