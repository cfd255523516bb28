/*
 * Converts between offsets in a ROM file and the pointer values that stand for them. Going out,
 * PointerTo takes off the header, asks MachineAddress for the address, subtracts the offsetting
 * and checks the result against the pointer's width. Coming back, PointedOffset adds the
 * offsetting, fills in the bank where the value holds none, and goes through offsetOfAddress. The
 * two directions must stay inverse: a rule changed in MachineAddress needs its mirror in
 * offsetOfAddress.
 */
#include "pointers/Pointer.h"

#include "text/HexDigits.h"
#include "text/Figures.h"

namespace table {

namespace {

struct MapInfo
{
    AddressMap map;
    std::string_view name;
    std::size_t bank;
};

// Rows stand in the order of AddressMap's values, because infoOf uses the value as the index; a
// new map needs its row at the same position. A bank of 0 means the map has no banks.
constexpr MapInfo Maps[] = {
    {AddressMap::Linear, "LINEAR", 0},        {AddressMap::LoRom00, "LOROM00", 0x8000},
    {AddressMap::LoRom80, "LOROM80", 0x8000}, {AddressMap::HiRom, "HIROM", 0x10000},
    {AddressMap::GameBoy, "GB", 0x4000},
};

const MapInfo &infoOf(AddressMap map)
{
    return Maps[static_cast<std::size_t>(map)];
}

// What the SNES maps sees of a cartridge: 4 MiB (banks $00-$7F of 32 KiB
// each in LoROM, $C0-$FF of 64 KiB in HiROM). A longer file is ExHiROM's or
// a special chip's, which these maps do not describe.
constexpr std::uint64_t SnesRom = 0x400000;

// "$1FF" as "$01FF": whole bytes, as addresses are read.
std::string hex(std::uint64_t n)
{
    std::string digits = HexNumber(n, 2);
    return (digits.size() % 2 ? "$0" : "$") + digits;
}

// The file offset (less the header) of a machine address, or none.
std::optional<std::uint64_t> offsetOfAddress(AddressMap map, std::uint64_t address)
{
    const std::uint64_t bank = address >> 16, word = address & 0xFFFF;
    switch (map) {
    case AddressMap::Linear:
        return address;
    case AddressMap::LoRom80:
        if (address < 0x800000)
            return std::nullopt;
        // $82A345 is looked up as $02A345. An address past $FFFFFF still has a bank of $80 or more
        // after the subtraction and is refused there.
        return offsetOfAddress(AddressMap::LoRom00, address - 0x800000);
    case AddressMap::LoRom00:
        if (bank >= 0x80 || word < 0x8000)
            return std::nullopt;
        // Only the upper half of a bank's 64 KiB shows the file: $02:A345 gives 2 * 0x8000 +
        // 0x2345 = 0x12345.
        return bank * 0x8000 + (word - 0x8000);
    case AddressMap::HiRom:
        if (address < 0xC00000 || address >= 0x1000000)
            return std::nullopt;
        return address - 0xC00000;
    case AddressMap::GameBoy:
        if (word < 0x4000)
            return word;   // bank 0 is always there
        if (word >= 0x8000)
            return std::nullopt;
        // Bank 0 in the switched window is read as bank 1. PointedOffset relies on this: a 16-bit
        // $4000 lying in the first 16 KiB gets bank 0 and so points to offset 0x4000.
        return (bank == 0 ? 1 : bank) * 0x4000 + (word - 0x4000);
    }
    return std::nullopt;
}

} // namespace

std::string_view AddressMapName(AddressMap map)
{
    return infoOf(map).name;
}

std::optional<AddressMap> AddressMapNamed(std::string_view name)
{
    for (const MapInfo &info : Maps)
        if (info.name == name)
            return info.map;
    return std::nullopt;
}

std::size_t BankSize(AddressMap map)
{
    return infoOf(map).bank;
}

std::optional<std::uint64_t> MachineAddress(AddressMap map, std::uint64_t offset)
{
    switch (map) {
    case AddressMap::Linear:
        return offset;
    case AddressMap::LoRom00:
    case AddressMap::LoRom80:
        if (offset >= SnesRom)
            return std::nullopt;
        return (map == AddressMap::LoRom80 ? 0x800000 : 0) + ((offset / 0x8000) << 16) + 0x8000 + offset % 0x8000;
    case AddressMap::HiRom:
        if (offset >= SnesRom)
            return std::nullopt;
        return 0xC00000 + offset;
    case AddressMap::GameBoy: {
        const std::uint64_t bank = offset / 0x4000;
        if (bank > 0xFF)
            return std::nullopt;   // a bank number of more than a byte
        // Offset 0x8123 is 0x123 bytes into bank 2 and becomes $02:4123, while offsets in bank 0
        // are their own addresses.
        return bank == 0 ? offset : (bank << 16) + 0x4000 + offset % 0x4000;
    }
    }
    return std::nullopt;
}

PointerValue PointerTo(const PointerFormat &format, std::uint64_t fileOffset)
{
    if (fileOffset < format.header)
        return {0, "adres " + OffsetText(fileOffset) + " leży w nagłówku pliku (" + ByteCount(format.header) + ")"};
    const auto address = MachineAddress(format.map, fileOffset - format.header);
    if (!address)
        return {0, "adresu " + OffsetText(fileOffset) + " nie da się wyrazić w mapie " + std::string(AddressMapName(format.map))};
    // On a banked map a pointer of 16 bits or fewer is checked by its word within the bank; a
    // wider one, and Linear at any width, by the whole address.
    const bool withinBank = format.map != AddressMap::Linear && format.bits <= 16;
    const std::int64_t part = std::int64_t(withinBank ? *address & 0xFFFF : *address) - format.offsetting;
    const std::uint64_t mask = format.bits >= 32 ? 0xFFFFFFFFu : (std::uint64_t(1) << format.bits) - 1;
    if (part < 0 || std::uint64_t(part) > mask)
        return {0, "wartość wskaźnika do " + OffsetText(fileOffset) + " (" + (part < 0 ? "-" + hex(std::uint64_t(-part)) : hex(std::uint64_t(part)))
                       + ") nie mieści się w " + std::to_string(format.bits) + " bitach"};
    // The mask drops the bank that the check left out. For LoRom00 at 16 bits with a 0x200 header,
    // offset 0x12345 is 0x12145 without the header, its address $02A145 and its value $A145.
    return {std::uint32_t((std::int64_t(*address) - format.offsetting) & std::int64_t(mask)), {}};
}

std::string PointerBytes(const PointerFormat &format, std::uint32_t value)
{
    std::string bytes(format.bytes(), '\0');
    // Goes from the value's low byte up, so $A145 is stored as 45 A1, or as A1 45 when big-endian.
    // PointerRead uses the same index and must change with this.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[format.bigEndian ? bytes.size() - 1 - i : i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::uint32_t PointerRead(const PointerFormat &format, std::string_view bytes)
{
    std::uint32_t value = 0;
    const std::size_t n = format.bytes();
    // Without the step through unsigned char, a byte of 0x80 or more could sign-extend over the
    // bytes above it.
    for (std::size_t i = 0; i < n; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[format.bigEndian ? n - 1 - i : i])) << (8 * i);
    return value;
}

std::optional<std::uint64_t> PointedOffset(const PointerFormat &format, std::uint32_t value, std::uint64_t bankOf)
{
    const std::int64_t sum = std::int64_t(value) + format.offsetting;
    if (sum < 0)
        return std::nullopt;
    std::uint64_t address = std::uint64_t(sum);
    // The value lacks its bank, so the one `bankOf` lies in is put above it. A sum over 0xFFFF is
    // refused, as its carry would get mixed into the bank.
    if (format.map != AddressMap::Linear && format.bits <= 16) {
        if (address > 0xFFFF || bankOf < format.header)
            return std::nullopt;
        const auto bank = MachineAddress(format.map, bankOf - format.header);
        if (!bank)
            return std::nullopt;
        address |= *bank & ~std::uint64_t(0xFFFF);
    }
    const auto offset = offsetOfAddress(format.map, address);
    if (!offset)
        return std::nullopt;
    // The result is not compared with the file's length; that is left to the caller.
    return *offset + format.header;
}

bool OneBank(const PointerFormat &format, std::uint64_t first, std::uint64_t last)
{
    // HiROM's banks follow one another in the machine's addresses as in the
    // file; LoROM's and the Game Boy's switched banks do not.
    const std::size_t bank = format.map == AddressMap::HiRom ? 0 : BankSize(format.map);
    if (bank == 0 || first < format.header || last < format.header)
        return true;
    // In LoROM, with no header, 0x7FFF and 0x8000 are neighbours in the file but fall in banks 0
    // and 1, so the answer is false.
    return (first - format.header) / bank == (last - format.header) / bank;
}

} // namespace table
