#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Cell texts are bytes, shown as Windows-1250. The mapping is one to one over
// all 256 bytes so that any byte string survives a trip through an editor:
// the control bytes 00-1F and 7F show as their Unicode control pictures
// (a raw control character would be invisible or eaten by a line edit), and
// the five bytes Windows-1250 leaves undefined (81 83 88 90 98) show as the
// C1 code points of the same value.
namespace Cp1250 {

QChar toChar(unsigned char byte);
std::optional<unsigned char> toByte(QChar c);

QString toDisplay(std::string_view bytes);
// Empty when some character has no byte.
std::optional<std::string> toBytes(QStringView text);
bool canEncode(QStringView text);

} // namespace Cp1250
