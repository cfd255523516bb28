#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// How a console sees a file's bytes: the address a byte has for the
// machine, which is what a pointer to it holds. Named as Atlas names them.
enum class AddressMap
{
    Linear,    // the offset itself
    LoRom00,   // SNES LoROM: 32 KiB banks at $8000-$FFFF, banks $00-$7F
    LoRom80,   // the same from bank $80
    HiRom,     // SNES HiROM: the offset from $C00000
    GameBoy,   // bank 0 at $0000-$3FFF, bank N at $N:4000-$N:7FFF
};

inline constexpr AddressMap AllAddressMaps[] = {AddressMap::Linear, AddressMap::LoRom00, AddressMap::LoRom80,
                                               AddressMap::HiRom, AddressMap::GameBoy};

// "LINEAR", "LOROM00", "LOROM80", "HIROM", "GB".
std::string_view AddressMapName(AddressMap map);
std::optional<AddressMap> AddressMapNamed(std::string_view name);

// The bytes of the file a bank of the map holds: a pointer smaller than an
// address holds only the part within its bank. None for Linear.
std::size_t BankSize(AddressMap map);

// A pointer as a script creates it: its map, its size in bits (8, 16, 24
// or 32), a number taken from the address ("offsetting": -0x8000 for a NES
// bank seen at $8000, turned the other way: the value is address minus it),
// the file's header (bytes before what the machine sees), its byte order.
struct PointerFormat
{
    AddressMap map = AddressMap::Linear;
    unsigned bits = 16;
    std::int64_t offsetting = 0;
    std::uint64_t header = 0;
    bool bigEndian = false;

    std::size_t bytes() const { return bits / 8; }
};

// A pointer's value for a file offset, or why it has none: an offset in the
// header, one past what the map can address, a value that does not fit the
// pointer's size. For the mapped types whose pointer is smaller than an
// address (8 or 16 bits), the fit is judged on the part within the bank, the
// bank being the game's to know.
struct PointerValue
{
    std::uint32_t value = 0;
    std::string problem;   // empty when there is a value

    explicit operator bool() const { return problem.empty(); }
};

// The machine's address of a file offset (the header already taken off).
std::optional<std::uint64_t> MachineAddress(AddressMap map, std::uint64_t offset);

PointerValue PointerTo(const PointerFormat &format, std::uint64_t fileOffset);

// The value's bytes in the format's order and size.
std::string PointerBytes(const PointerFormat &format, std::uint32_t value);
// The value held by the format's bytes at the start of `bytes` (which holds
// at least format.bytes()).
std::uint32_t PointerRead(const PointerFormat &format, std::string_view bytes);

// The file offset a pointer's value points to, or none. A value that holds
// only the part within a bank takes its bank from `bankOf`, a file offset in
// that bank (where the pointer itself lies, as games keep a bank's pointers
// in it).
std::optional<std::uint64_t> PointedOffset(const PointerFormat &format, std::uint32_t value,
                                           std::uint64_t bankOf);

// Whether the bytes from `first` to `last` (file offsets) lie in one bank
// of the map where the banks are apart in the machine's addresses (LoROM,
// the Game Boy): a string read through a pointer cannot run on into the
// next.
bool OneBank(const PointerFormat &format, std::uint64_t first, std::uint64_t last);

} // namespace table
