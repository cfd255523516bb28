#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Two files of one size, read a piece at a time, that differ only within
// `ranges` ([start, end), in order, apart; a byte inside may be the same):
// the patch of a file too big to hold in memory. IPS reads only the ranges
// and a few bytes about them; BPS reads both files whole for its checksums,
// a piece at a time.
struct PatchSides
{
    std::uint64_t size = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::function<std::string(std::uint64_t offset, std::size_t size)> original, changed;
};
std::string MakeIps(const PatchSides &sides);
std::string MakeBps(const PatchSides &sides);

// CRC-32 as zlib and BPS compute it (reflected, polynomial $EDB88320), of
// `bytes` after those `previous` is the CRC of.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous = 0);

} // namespace table
