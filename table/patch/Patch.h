#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace table {

// A patch that turns one file into another, in the two forms the ROM
// translation community shares its work in.
//
// IPS: "PATCH", then records (a 3-byte offset, a 2-byte size and that many
// bytes; or size 0, a 2-byte count and one byte to repeat), then "EOF", all
// numbers big-endian. Offsets of 3 bytes reach 16 MiB; a record cannot
// start at $454F46, which reads as "EOF"; and a file cannot be made
// shorter. Raises TableError where the change needs any of these.
std::string MakeIps(std::string_view original, std::string_view changed);

// BPS: "BPS1", the sizes of both files and of the metadata (none) as
// variable-length numbers, the actions that build the changed file (copy
// from the original where a byte is the same, the changed bytes as they
// are, a run of one byte copied from itself), then the CRC-32 of the
// original, of the changed file and of the patch before it, little-endian.
std::string MakeBps(std::string_view original, std::string_view changed);

// CRC-32 as zlib and BPS compute it (reflected, polynomial $EDB88320).
std::uint32_t Crc32(std::string_view bytes);

} // namespace table
