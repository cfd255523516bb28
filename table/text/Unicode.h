#pragma once

#include "text/Utf8.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// Texts of a table's encoding beside Unicode, for whatever meets text from
// outside: a terminal, a typed word.

// The character of a Windows-1250 byte. The five bytes the code page leaves
// undefined (81 83 88 90 98) stand for the C1 characters of the same value,
// so that every byte has a character and comes back from it.
char32_t Cp1250ToUnicode(unsigned char byte);
std::optional<unsigned char> UnicodeToCp1250(char32_t c);

// The length of one character of `text` in `encoding`: a well-formed UTF-8
// sequence, otherwise one byte.
std::size_t CharacterLength(std::string_view text, Encoding encoding);

// Text of the table's encoding as UTF-8. A byte that is no UTF-8 in a UTF-8
// table comes out as U+FFFD.
std::string ToUtf8(std::string_view text, Encoding encoding);

// UTF-8 as text of the table's encoding. When some character has no byte in
// Windows-1250 (or the UTF-8 is broken) `bad` is the byte offset in `utf8` of
// the first such character and `text` holds what came before it.
struct FromUtf8Result
{
    std::string text;
    std::optional<std::size_t> bad;
};
FromUtf8Result FromUtf8(std::string_view utf8, Encoding encoding);

// The character of one well-formed UTF-8 sequence (see Utf8SequenceLength).
char32_t DecodeUtf8(std::string_view sequence);

// Appends the UTF-8 form of c.
void AppendUtf8(std::string &out, char32_t c);

} // namespace table
