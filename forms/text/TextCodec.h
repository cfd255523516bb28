#pragma once

#include "codec/Codec.h"
#include "text/Utf8.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cell texts are bytes, shown in the table's encoding. In both encodings the
// control bytes 00-1F and 7F show as their Unicode control pictures, and a
// picture typed is that byte: a raw control character would be invisible or
// eaten by a line edit.
//
// Windows-1250 maps every byte to one character and back (the five bytes it
// leaves undefined show as the C1 characters of the same value), so any
// cell can be edited. UTF-8 shows each byte that begins no well-formed
// sequence as a replacement mark; such a cell must not be edited in place,
// since the text shown no longer tells its bytes.
namespace TextCodec {

QString toDisplay(std::string_view bytes, table::Encoding encoding);
// Empty when some character has no bytes in the encoding.
std::optional<std::string> toBytes(QStringView text, table::Encoding encoding);
bool canEncode(QStringView text, table::Encoding encoding);

// Whether the text shown for these bytes turns back into the same bytes, so
// that an edit of it changes only what the user changes.
bool isEditable(std::string_view bytes, table::Encoding encoding);

// The bytes in hexadecimal, "C4 85".
QString hexBytes(std::string_view bytes);
// One byte in hexadecimal, "C4".
QString hexByte(std::uint8_t byte);
// A row's offset in a hex dump's margin, eight digits or more: "0001F4A0".
QString hexOffset(std::uint64_t offset);
// The figures of windows and messages, in the form the core gives them:
// "$0001F4A0", "65 536 bajtów".
QString offsetText(std::uint64_t offset);
QString byteCount(std::uint64_t n);

// Text in UTF-8 for a one-line view: a line break shows as "↵".
QString oneLine(const std::string &utf8);

// What the tools say of a text that does not encode: a character with no
// key, and bytes that read back as another text.
QString unmappedNote(const table::UnmappedCharacter &character);
QString decodedBackNote(const std::string &utf8);

} // namespace TextCodec
